#pragma once
// Forward declarations of the host's types, for headers that only name them.

#include <memory>

#include "host/id.hpp"

namespace host {

// The component API (host.hpp)
class Component;
class Object;
class Transform;
struct RectTransform;
class Scene;
class SceneManager;
class RuntimeServices;
class Clock;
class Random;
class Input;
class Audio;
struct Application;
class Routine;
template <class T>
class Ref;
using ComponentRef = Ref<Component>;
using ObjectRef = Ref<Object>;
template <class Publisher, class... Args>
class Event;

// Assets
struct Texture;
struct Mesh;
class Material;
class AssetTable;
using TexturePtr = std::shared_ptr<Texture>;
using MeshPtr = std::shared_ptr<Mesh>;
using MaterialPtr = std::shared_ptr<Material>;

// Built-in components
class Renderer;
class MeshRenderer;
class SkinnedMeshRenderer;
class Camera;
class CameraGlitch;
class Canvas;
class Image;
class Text;
class RawImage;
class Button;
class DragSurface;
class TrackingBehaviour;
class ImageTarget;

// Types and their fields (registry.hpp)
class TypeRegistry;
struct TypeInfo;
struct FieldInfo;
struct OperationBinding;
template <class T>
class Fields;

// For tools (runtime.hpp)
class Runtime;
struct RuntimeOptions;
class RuntimeListener;
class Log;
class UrlOpener;
class ArSession;

}  // namespace host
