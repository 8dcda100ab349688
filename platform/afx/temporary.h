// The class library's temporary objects: the object that stands for a handle
// no object of the program owns. One per handle and thread, kept by that
// thread; once a thread holds many, those whose handle is gone are dropped.
#pragma once

#include <memory>
#include <unordered_map>

// `Member` is the object's handle member; `alive` tells whether a handle
// still names something.
template <class Object, auto Member, class Handle, class Alive>
Object* TemporaryObject(Handle handle, Alive alive) {
  // Stands for the handle without owning it: its end leaves the handle alone.
  struct Temporary final : Object {
    ~Temporary() { this->*Member = nullptr; }
  };
  thread_local std::unordered_map<Handle, std::unique_ptr<Temporary>> objects;
  if (!handle) return nullptr;
  if (objects.size() > 64) std::erase_if(objects, [&](const auto& entry) { return !alive(entry.first); });
  auto& slot = objects[handle];
  if (!slot) {
    slot = std::make_unique<Temporary>();
    slot.get()->*Member = handle;
  }
  return slot.get();
}
