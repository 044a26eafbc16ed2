#pragma once
// Creates the capture engine the program uses by default.

#include "recording/AudioCtl.h"

AudioCtlFactory Engine_DefaultFactory();
