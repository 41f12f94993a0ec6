#include "content/doc_viewer_dlg.h"

#include <gtest/gtest.h>
