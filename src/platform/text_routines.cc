#include "platform/text_routines.h"
