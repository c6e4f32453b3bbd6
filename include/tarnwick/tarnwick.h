// Tarnwick: every public subsystem header in one include.
#ifndef TARNWICK_TARNWICK_H_
#define TARNWICK_TARNWICK_H_

#include "tarnwick/core.h"
#include "tarnwick/database.h"
#include "tarnwick/geodesy.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"
#include "tarnwick/package.h"

#endif  // TARNWICK_TARNWICK_H_
