#include "shell/settings_dialogs.h"
