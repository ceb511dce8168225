#include "FingerprintSensor.h"
