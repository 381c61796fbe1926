// The site's program loads its index.wasm here rather than in emscripten's
// own loader, which leaves a failed fetch (a page opened from disk, a
// server gone) unreported: any failure becomes the page's plain line. The
// one-file build has its program inside and needs none of this.
Module.instantiateWasm = function (imports, done) {
  fetch("index.wasm", { credentials: "same-origin" })
    .then(function (response) {
      if (!response.ok) throw new Error("index.wasm: " + response.status + " " + response.statusText);
      return response.arrayBuffer();
    })
    .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
    .then(function (result) { done(result.instance, result.module); },
          function (why) { ZavroPage.fail(ZavroPage.failWhy(why)); });
  return {}; // instantiated later, asynchronously
};
