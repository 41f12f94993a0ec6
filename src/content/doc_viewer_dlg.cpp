#include "content/doc_viewer_dlg.h"
