#pragma once
// RAII for GLib/GObject handles, so the backend never calls unref or free by hand.
#include <glib-object.h>

#include <memory>

namespace doravek::host::gtk {

struct g_object_deleter {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using g_object_ptr = std::unique_ptr<T, g_object_deleter>;

struct g_free_deleter {
  void operator()(gpointer p) const { g_free(p); }
};
using g_char_ptr = std::unique_ptr<char, g_free_deleter>;

struct g_error_deleter {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using g_error_ptr = std::unique_ptr<GError, g_error_deleter>;

}  // namespace doravek::host::gtk
