#include "catalog/sequence_form.h"
