// The page around the program: the canvas, scaled by the largest whole
// factor that fits the viewport in device pixels and centred; the key
// events, queued for the program; and the one promise the program waits on.
//
// The program draws into a 640 x 400 picture that the page keeps off
// screen; the canvas on the page holds one pixel per device pixel, and
// each change is copied there scale x scale times, so no browser ever
// resamples it.
//
// Nothing here calls into the program: an event only queues itself and
// resolves the wait, and the program takes the queue when it runs again.
var ZavroPage = (function () {
  "use strict";
  var kWidth = 640, kHeight = 400;
  var kMaxQueued = 4096;
  var P = {
    queue: [],
    wake: null, // resolves the program's wait, while it waits
    timer: 0,
    canvas: null,
    ctx: null,
    picture: null, // the 640 x 400 picture, off screen
    pictureCtx: null,
    scale: 0, // of the canvas as it is now
    ended: null,
    // For tests and the bench: changes drawn, waits begun, timers set, and
    // when the first whole screen was drawn (performance.now()).
    stats: { blits: 0, waits: 0, timers: 0, firstFullFrame: -1 },
  };

  // Where the picture goes in a viewport of cssW x cssH CSS pixels at the
  // given device pixel ratio: one picture pixel is scale x scale device
  // pixels, centred on whole device pixels. Sizes and offsets in CSS pixels,
  // rounded up to the 1/64 px that layout keeps, so that a fractional ratio
  // never loses a device pixel to rounding down.
  //
  // A viewport too small for even one device pixel per picture pixel gets
  // the whole picture shrunk to fit (scale 1 on the canvas, a smaller size
  // on the page, smoothed, as nearest pixels would drop whole lines of the
  // font): a blurred screen can still be played, a cut one cannot.
  P.placement = function (cssW, cssH, dpr) {
    // The viewport in device pixels, as the browser sizes its surface.
    var dw = Math.ceil(cssW * dpr - 1e-9), dh = Math.ceil(cssH * dpr - 1e-9);
    var scale = Math.max(1, Math.min(Math.floor(dw / kWidth), Math.floor(dh / kHeight)));
    var w = kWidth * scale, h = kHeight * scale;
    if (dw < kWidth || dh < kHeight) {
      var shrink = Math.max(0, Math.min(dw / kWidth, dh / kHeight));
      w = Math.floor(kWidth * shrink);
      h = Math.floor(kHeight * shrink);
    }
    var x = Math.floor((dw - w) / 2), y = Math.floor((dh - h) / 2);
    var css = function (devicePixels) { return Math.ceil((devicePixels / dpr) * 64) / 64; };
    return { scale: scale, left: css(x), top: css(y), width: css(w), height: css(h),
             shrunk: w < kWidth };
  };

  // Whether the browser keeps a key for itself: shortcuts with Ctrl, Alt or
  // Meta (reload, close tab, zoom, developer tools) and the function keys.
  // Every other key is the game's and does nothing else (no scrolling).
  P.browserKeeps = function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return !(e.ctrlKey && e.code === "Pause");
    return /^F[0-9]+$/.test(e.code);
  };

  P.flagsOf = function (e) {
    var f = 0;
    if (e.type === "keydown") f |= 1;
    if (e.repeat) f |= 2;
    if (e.shiftKey) f |= 4;
    if (e.ctrlKey) f |= 8;
    if (e.altKey) f |= 16;
    if (e.metaKey) f |= 32;
    if (e.getModifierState && e.getModifierState("CapsLock")) f |= 64;
    if (e.getModifierState && e.getModifierState("NumLock")) f |= 128;
    return f;
  };

  P.push = function (item) {
    if (P.queue.length < kMaxQueued) P.queue.push(item);
    if (P.wake) P.wake();
  };

  P.onKey = function (e) {
    if (!P.browserKeeps(e)) e.preventDefault();
    P.push({ flags: P.flagsOf(e), code: e.code || "", key: e.key || "" });
  };

  P.nextEvent = function () { return P.queue.length ? P.queue.shift() : null; };
  P.hasEvents = function () { return P.queue.length > 0; };

  // Resolves when an event is queued, or after ms milliseconds (ms < 0:
  // no timer at all).
  P.wait = function (ms) {
    if (P.queue.length) return Promise.resolve();
    P.stats.waits++;
    return new Promise(function (resolve) {
      P.wake = function () {
        P.wake = null;
        if (P.timer) clearTimeout(P.timer);
        P.timer = 0;
        resolve();
      };
      if (ms >= 0) {
        P.stats.timers++;
        P.timer = setTimeout(P.wake, ms);
      }
    });
  };

  P.setTitle = function (text) { document.title = text; };

  // Copies an area of the picture to the canvas at its scale.
  P.show = function (x, y, w, h) {
    var k = P.scale;
    P.ctx.drawImage(P.picture, x, y, w, h, x * k, y * k, w * k, h * k);
  };

  P.blit = function (heap, ptr, x, y, w, h) {
    var image = new ImageData(new Uint8ClampedArray(heap.buffer, ptr, kWidth * kHeight * 4),
                              kWidth, kHeight);
    P.pictureCtx.putImageData(image, 0, 0, x, y, w, h);
    P.show(x, y, w, h);
    P.stats.blits++;
    if (P.stats.firstFullFrame < 0 && w === kWidth && h === kHeight) {
      P.stats.firstFullFrame = performance.now();
    }
  };

  P.layout = function () {
    var p = P.placement(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
    if (p.scale !== P.scale) {
      // A new size clears the canvas and its settings: draw it all again.
      P.scale = p.scale;
      P.canvas.width = kWidth * p.scale;
      P.canvas.height = kHeight * p.scale;
      P.ctx.imageSmoothingEnabled = false;
      P.show(0, 0, kWidth, kHeight);
    }
    var s = P.canvas.style;
    s.left = p.left + "px";
    s.top = p.top + "px";
    s.width = p.width + "px";
    s.height = p.height + "px";
    s.imageRendering = p.shrunk ? "auto" : "";
    // The line under the screen, inside the viewport.
    var e = P.ended.style;
    e.top = Math.min(p.top + p.height, window.innerHeight - P.ended.offsetHeight) + "px";
  };

  P.showEnded = function (shown) {
    P.ended.hidden = !shown;
    if (shown) P.layout();
  };

  P.start = function () {
    P.canvas = document.getElementById("screen");
    P.ended = document.getElementById("ended");
    // A canvas that does not wait on the compositor to show a change: a
    // blink of the cursor costs chromium half the CPU it does otherwise.
    P.ctx = P.canvas.getContext("2d", { alpha: false, desynchronized: true });
    P.picture = document.createElement("canvas");
    P.picture.width = kWidth;
    P.picture.height = kHeight;
    P.pictureCtx = P.picture.getContext("2d", { alpha: false });
    window.addEventListener("keydown", P.onKey, true);
    window.addEventListener("keyup", P.onKey, true);
    // Keys held when the page loses the keyboard are never seen released.
    window.addEventListener("blur", function () { P.push({ flags: 256, code: "", key: "" }); });
    window.addEventListener("resize", P.layout);
    P.canvas.addEventListener("mousedown", function () { P.canvas.focus(); });
    // A change of the device pixel ratio (zoom, another monitor) is no
    // resize of the viewport in every browser.
    var watchRatio = function () {
      var q = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
      q.addEventListener("change", function () { P.layout(); watchRatio(); }, { once: true });
    };
    watchRatio();
    P.layout();
    P.canvas.focus();
  };

  return P;
})();

if (typeof document !== "undefined") ZavroPage.start();
if (typeof module !== "undefined" && module.exports) module.exports = ZavroPage;
