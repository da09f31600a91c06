#include "model/reference.h"

ReferenceFont referenceFont;
