#pragma once

#include "platform/dialog_template.h"

// The dialog templates, positions in dialog units as the windows were designed.
const DialogTemplate& mainWindowTemplate();
const DialogTemplate& textPromptTemplate();
const DialogTemplate& problemTemplate();
const DialogTemplate& commandLineTemplate();
const DialogTemplate& gameSettingsTemplate();
const DialogTemplate& addressBookTemplate();
const DialogTemplate& addServerTemplate();
const DialogTemplate& docViewerTemplate();
const DialogTemplate& mapCycleTemplate();
const DialogTemplate& serverConsoleTemplate();
const DialogTemplate& rconPasswordTemplate();
const DialogTemplate& mapsTemplate();
const DialogTemplate& findServersTemplate();
