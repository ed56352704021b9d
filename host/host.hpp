#pragma once
// Everything a component may use.

#include "host/ar.hpp"
#include "host/assets.hpp"
#include "host/camera_glitch.hpp"
#include "host/component.hpp"
#include "host/event.hpp"
#include "host/handle.hpp"
#include "host/math.hpp"
#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/renderer.hpp"
#include "host/routine.hpp"
#include "host/runtime.hpp"
#include "host/scene.hpp"
#include "host/ui.hpp"
#include "host/utf16.hpp"
