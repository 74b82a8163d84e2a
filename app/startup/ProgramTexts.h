// The program's own catalogue of Traditional Chinese words for Qt's dialogs
// (what Qt's catalogue lacks), and the Traditional Chinese locale for the
// texts Qt takes from locale data (file type names in the file dialogs).
#pragma once

// Installs them once; later calls do nothing. Needs the application object.
void InstallProgramTexts();
