// Injected by the desktop host before any page script, only into pages of its loopback origins.
// Its presence is how the interface knows it runs inside the host.
(function () {
  "use strict";
  // The desktop window hands its top frame a key just before this script runs; every call carries
  // it, so a frame that reaches the message channel on its own is told apart. Taken at once, before
  // any page script could read it.
  var key = typeof window.__doravekKey === "string" ? window.__doravekKey : "";
  try { delete window.__doravekKey; } catch (e) {}
  if (window.__DORAVEK_HOST__) return;
  // The host's loopback origins, the same three ports it may serve on.
  var origins = ["http://localhost:14199", "http://localhost:14200", "http://localhost:14201"];
  if (origins.indexOf(window.location.origin) < 0 || window !== window.top) return;
  var post;
  var webview2 = null;
  if (typeof window.__doravekPost === "function") {
    post = window.__doravekPost;
  } else if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.doravek) {
    var handler = window.webkit.messageHandlers.doravek;
    post = function (text) { handler.postMessage(text); };
  } else if (window.chrome && window.chrome.webview) {
    webview2 = window.chrome.webview;
    post = function (text) { webview2.postMessage(text); };
  } else {
    return;
  }
  // Held from before any page script, so nothing the page replaces later sees the key.
  var stringify = JSON.stringify;
  var pending = new Map();
  var callbacks = new Map();
  var nextId = 1;
  var host = {
    invoke: function (command, args) {
      var id = nextId++;
      return new Promise(function (resolve, reject) {
        pending.set(id, { resolve: resolve, reject: reject });
        try {
          post(stringify({ id: id, command: String(command), args: args === undefined ? {} : args, key: key }));
        } catch (error) {
          pending.delete(id);
          reject(String(error));
        }
      });
    },
    transformCallback: function (fn, once) {
      var id = nextId++;
      callbacks.set(id, { fn: fn, once: !!once });
      return id;
    },
    unregisterCallback: function (id) {
      callbacks.delete(id);
    },
    __receive: function (message) {
      if (typeof message === "string") message = JSON.parse(message);
      if (message.callback !== undefined) {
        var entry = callbacks.get(message.callback);
        if (!entry) return;
        if (entry.once) callbacks.delete(message.callback);
        entry.fn(message.payload);
        return;
      }
      var call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if (message.ok) call.resolve(message.value);
      else call.reject(message.error);
    },
  };
  // WebView2 delivers the host's replies and events as message events (posted as JSON).
  if (webview2) webview2.addEventListener("message", function (event) { host.__receive(event.data); });
  Object.freeze(host);
  Object.defineProperty(window, "__DORAVEK_HOST__", { value: host, writable: false, configurable: false });
  try { delete window.__doravekPost; } catch (e) {}
})();
