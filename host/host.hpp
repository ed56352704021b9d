#pragma once
// Everything a component may use. The runtime itself (host/runtime.hpp) is
// for tools: components reach it through RuntimeServices.

#include "host/ar.hpp"
#include "host/assets.hpp"
#include "host/camera_glitch.hpp"
#include "host/clock.hpp"
#include "host/component.hpp"
#include "host/event.hpp"
#include "host/fwd.hpp"
#include "host/handle.hpp"
#include "host/math.hpp"
#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/renderer.hpp"
#include "host/routine.hpp"
#include "host/runtime_services.hpp"
#include "host/scene.hpp"
#include "host/services.hpp"
#include "host/ui.hpp"
#include "host/utf16.hpp"
