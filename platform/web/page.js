// The page around the program: the canvas, placed and scaled to fit the
// viewport; the key events and the on-screen keys, queued for the program;
// the one promise the program waits on; the text of the screen for screen
// readers; and a plain line when the program cannot start or go on.
//
// The program draws into a 640 x 400 picture that the page keeps off
// screen; the canvas on the page holds the picture at a whole scale, and
// each change is copied there scale x scale times, so at a whole scale no
// browser ever resamples it.
//
// Nothing here calls into the program: an event only queues itself and
// resolves the wait, and the program takes the queue when it runs again.
var ZavroPage = (function () {
  "use strict";
  var kWidth = 640, kHeight = 400, kRows = 25;
  var kMaxQueued = 4096;
  var P = {
    queue: [],
    wake: null, // resolves the program's wait, while it waits
    timer: 0,
    canvas: null,
    // What takes the keyboard focus: the board in words, inside the canvas.
    // (A screen reader hears its name and the keys that play when it gets
    // the focus; the canvas itself, an application, is to Orca 48 a document
    // of its own, which it never takes into its focus mode.)
    game: null,
    ctx: null,
    picture: null, // the 640 x 400 picture, off screen
    pictureCtx: null,
    scale: 0, // of the canvas as it is now
    ratio: 0, // the screen's own device pixel ratio, as last judged (0: not yet)
    zoomNow: 1, // the browser's zoom then
    seen: null, // the ratio and the viewport's size in device pixels at the last layout
    ended: null,
    strip: null, // the on-screen keys
    touched: false, // the screen has been touched: the keys stay shown
    rows: [], // the text of each row of the screen
    squares: null, // the board's 64 squares, in words
    panel: null, // the side panel's and key help's lines, in words
    // For tests and the bench: changes drawn, waits begun, timers set, and
    // when the first whole screen was drawn (performance.now()).
    stats: { blits: 0, waits: 0, timers: 0, firstFullFrame: -1, announcements: 0 },
    // A held on-screen arrow repeats as a held key does: after this long
    // (ms), then this often.
    repeatDelay: 500,
    repeatEvery: 50,
  };

  // The flags of a queued event; page_bridge.h has the same values (the
  // page's tests compare the two).
  P.flags = { down: 1, repeat: 2, shift: 4, ctrl: 8, alt: 16, meta: 32, capsLock: 64,
              numLock: 128, blur: 256 };

  // The on-screen keys: name (the button's accessible name), the
  // KeyboardEvent code and key the press gives, and what the button shows.
  P.stripKeys = [
    { name: "Up", code: "ArrowUp", key: "ArrowUp", label: "\u2191", repeats: true },
    { name: "Left", code: "ArrowLeft", key: "ArrowLeft", label: "\u2190", repeats: true },
    { name: "Down", code: "ArrowDown", key: "ArrowDown", label: "\u2193", repeats: true },
    { name: "Right", code: "ArrowRight", key: "ArrowRight", label: "\u2192", repeats: true },
    { name: "Z", code: "KeyZ", key: "z", label: "Z" },
    { name: "Enter", code: "Enter", key: "Enter", label: "Enter" },
    { name: "Esc", code: "Escape", key: "Escape", label: "Esc" },
    { name: "1", code: "Digit1", key: "1", label: "1" },
    { name: "2", code: "Digit2", key: "2", label: "2" },
    { name: "R", code: "KeyR", key: "r", label: "R" },
  ];

  // The strip's button size and gap in CSS pixels, and the room it takes
  // below the picture (two rows: the arrows, then the other keys beside
  // them) or beside it (two blocks of three columns, one above the other).
  // Buttons are square, a gap between each two and around them all; the
  // layout below is six columns of two rows, beside three columns of four.
  var kStripGap = 6, kSmallestButton = 24;
  var kBelow = { columns: 6, rows: 2, largest: 72 };
  var kBeside = { columns: 3, rows: 4, largest: 64 };
  P.stripShape = function (cssW, cssH) {
    var gap = kStripGap;
    var below = cssW < cssH;
    // n buttons in a line take n + 1 gaps.
    var span = function (n, button) { return n * button + (n + 1) * gap; };
    var button = below
        ? Math.min(kBelow.largest, Math.floor((cssW - span(kBelow.columns, 0)) / kBelow.columns))
        : Math.min(kBeside.largest, Math.floor((cssH - span(kBeside.rows, 0)) / kBeside.rows));
    button = Math.max(kSmallestButton, button);
    return { below: below, button: button, gap: gap,
             width: below ? cssW : span(kBeside.columns, button),
             height: below ? span(kBelow.rows, button) : cssH };
  };

  // Where the picture goes in a viewport of cssW x cssH CSS pixels at the
  // given device pixel ratio. Sizes and offsets in CSS pixels, rounded up
  // to the 1/64 px that layout keeps, so that a fractional ratio never
  // loses a device pixel to rounding down.
  //
  // Without the strip (a desktop): the largest whole scale that fits, one
  // picture pixel scale x scale device pixels, centred on whole device
  // pixels. A viewport too small for even one device pixel per picture
  // pixel gets the whole picture shrunk to fit, smoothed (nearest pixels
  // would drop whole lines of the font): a blurred screen can still be
  // played, a cut one cannot.
  //
  // The browser's zoom (zoom, 1 at 100 %) scales that whole scale, as it
  // scales any page: larger, up to the viewport, or smaller, smoothed
  // where the result is no whole scale.
  //
  // With the strip, the strip goes below the picture (portrait) or beside
  // it (landscape). On a touch device (fit) the picture then spans the
  // width or fills the height: where the largest whole scale would leave
  // more than a quarter of that unused, it is scaled to fit, smoothed.
  P.placement = function (cssW, cssH, dpr, withStrip, fit, zoom) {
    var css = function (devicePixels) { return Math.ceil((devicePixels / dpr) * 64) / 64; };
    var device = function (cssPixels) { return Math.max(0, Math.ceil(cssPixels * dpr - 1e-9)); };
    var strip = withStrip ? P.stripShape(cssW, cssH) : null;
    // The room for the picture in device pixels.
    var dw = device(cssW - (strip && !strip.below ? strip.width : 0));
    var dh = device(cssH - (strip && strip.below ? strip.height : 0));
    var whole = Math.min(Math.floor(dw / kWidth), Math.floor(dh / kHeight));
    var scale = Math.max(1, whole), w = kWidth * scale, h = kHeight * scale;
    var smooth = false;
    var fits = Math.max(0, Math.min(dw / kWidth, dh / kHeight));
    var wasted = whole < 1 ||
                 (strip && fit && (strip.below ? dw - kWidth * whole > dw / 4
                                               : dh - kHeight * whole > dh / 4));
    var zoomed = !strip && zoom && zoom !== 1 ? Math.min(fits, Math.max(1, whole) * zoom) : 0;
    if (zoomed && whole >= 1 && Math.abs(zoomed - Math.round(zoomed)) < 1e-9) {
      scale = Math.round(zoomed);
      w = kWidth * scale;
      h = kHeight * scale;
    } else if (zoomed && whole >= 1) {
      w = Math.floor(kWidth * zoomed);
      h = Math.floor(kHeight * zoomed);
      scale = Math.max(1, Math.ceil(zoomed));
      smooth = true;
    } else if (wasted) {
      w = Math.floor(kWidth * fits);
      h = Math.floor(kHeight * fits);
      // The canvas at the next whole scale up, drawn smaller on the page.
      scale = Math.max(1, Math.ceil(fits));
      smooth = true;
    }
    var out = { scale: scale, width: css(w), height: css(h), smooth: smooth, strip: strip };
    if (!strip) {
      out.left = css(Math.floor((dw - w) / 2));
      out.top = css(Math.floor((dh - h) / 2));
      return out;
    }
    // The picture and the strip as one block, centred.
    var gw = strip.below ? w : w + device(strip.width);
    var gh = strip.below ? h + device(strip.height) : h;
    var x = Math.floor((device(cssW) - gw) / 2), y = Math.floor((device(cssH) - gh) / 2);
    out.left = css(Math.max(0, x));
    out.top = css(Math.max(0, y));
    out.stripLeft = strip.below ? 0 : Math.min(cssW - strip.width, out.left + out.width);
    out.stripTop = strip.below ? Math.min(cssH - strip.height, out.top + out.height) : 0;
    return out;
  };

  // Whether the browser keeps a key for itself: shortcuts with Ctrl, Alt or
  // Meta (reload, close tab, zoom, developer tools), the function keys, and
  // Tab, which moves the keyboard focus (the game has no Tab key). Every
  // other key is the game's and does nothing else (no scrolling).
  P.browserKeeps = function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return !(e.ctrlKey && e.code === "Pause");
    return /^F[0-9]+$/.test(e.code) || e.code === "Tab" || e.key === "Tab";
  };

  // Whether the game sees a key event at all: not a chord that the browser
  // keeps (the modifier keys themselves are the game's, as any key is), and
  // not Tab.
  P.gameSees = function (e) {
    if (e.code === "Tab" || e.key === "Tab") return false;
    if (e.type !== "keydown") return true; // a release of an unseen press gives nothing
    if (/^(Control|Alt|Meta|OS|Shift)/.test(e.code || "")) return true;
    return !((e.ctrlKey || e.altKey || e.metaKey) && P.browserKeeps(e));
  };

  P.flagsOf = function (e) {
    var F = P.flags, f = 0;
    if (e.type === "keydown") f |= F.down;
    if (e.repeat) f |= F.repeat;
    if (e.shiftKey) f |= F.shift;
    if (e.ctrlKey) f |= F.ctrl;
    if (e.altKey) f |= F.alt;
    if (e.metaKey) f |= F.meta;
    if (e.getModifierState && e.getModifierState("CapsLock")) f |= F.capsLock;
    if (e.getModifierState && e.getModifierState("NumLock")) f |= F.numLock;
    return f;
  };

  P.push = function (item) {
    if (P.queue.length < kMaxQueued) P.queue.push(item);
    if (P.wake) P.wake();
  };

  P.onKey = function (e) {
    if (!P.browserKeeps(e)) e.preventDefault();
    if (P.gameSees(e)) P.push({ flags: P.flagsOf(e), code: e.code || "", key: e.key || "" });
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

  P.now = function () { return performance.now(); };

  P.setTitle = function (text) { document.title = text; };

  // --- the screen in words ---------------------------------------------------

  // A row's new text (for tests: what the screen shows, character by
  // character). Screen readers get the screen in words instead, below.
  P.setRow = function (row, text) { P.rows[row] = text; };

  // The board as 64 named squares and the side panel as lines of text, as
  // the program describes them.
  P.setSquare = function (square, text) {
    if (P.squares) P.squares[square].textContent = text;
  };
  P.setPanel = function (line, text) {
    if (!P.panel) return;
    var p = P.panel.children[line];
    p.textContent = text;
    p.hidden = text === "";
  };

  // What a listener is told of a change, in the polite live region. A
  // screen reader speaks a change after the one before, so changes that
  // come faster than it can speak (a game between two computers, a held
  // arrow) would queue up speech for minutes. While the last text may
  // still be spoken (about sayPerChar ms a character), new ones wait and
  // are then told as one: a cursor's move (passing) only until the next
  // text, and never more than sayMost characters, the oldest dropped.
  P.sayPerChar = 60;
  P.sayMost = 160;
  P.quietAt = -Infinity;
  P.waiting = []; // { text, passing }
  P.sayTimer = 0;
  P.say = function (text, passing) {
    var now = P.now();
    if (P.sayTimer === 0 && now >= P.quietAt) {
      P.speak(text, now);
      return;
    }
    var w = P.waiting;
    while (w.length && w[w.length - 1].passing) w.pop();
    w.push({ text: text, passing: !!passing });
    var length = function () {
      return w.reduce(function (n, t) { return n + t.text.length + 2; }, 0);
    };
    while (w.length > 1 && length() > P.sayMost) w.shift();
    if (P.sayTimer === 0) P.sayTimer = P.setTimer(P.sayWaiting, P.quietAt - now);
  };
  P.sayWaiting = function () {
    P.sayTimer = 0;
    var text = P.waiting.reduce(function (out, t) {
      return out === "" ? t.text : out + (/[.!?]$/.test(out) ? " " : ". ") + t.text;
    }, "");
    P.waiting = [];
    if (text !== "") P.speak(text, P.now());
  };
  P.speak = function (text, now) {
    P.quietAt = now + text.length * P.sayPerChar;
    P.stats.announcements++;
    // A new text node, even for the same words: said again.
    if (P.news) P.news.textContent = text;
  };
  P.setTimer = function (f, ms) { return setTimeout(f, ms); };

  // --- drawing ---------------------------------------------------------------

  // Copies an area of the picture to the canvas at its scale.
  P.show = function (x, y, w, h) {
    var k = P.scale;
    P.ctx.drawImage(P.picture, x, y, w, h, x * k, y * k, w * k, h * k);
  };

  P.blit = function (heap, ptr, x, y, w, h) {
    var image = new ImageData(new Uint8ClampedArray(heap.buffer, ptr, kWidth * kHeight * 4),
                              kWidth, kHeight);
    if (P.scale === 1) {
      // At scale 1 the canvas is the picture: one copy, as a bare canvas
      // takes; the picture off screen catches up when the scale changes.
      P.ctx.putImageData(image, 0, 0, x, y, w, h);
      P.pictureBehind = true;
    } else {
      P.pictureCtx.putImageData(image, 0, 0, x, y, w, h);
      P.show(x, y, w, h);
    }
    P.stats.blits++;
    if (P.stats.firstFullFrame < 0 && w === kWidth && h === kHeight) {
      P.stats.firstFullFrame = performance.now();
      if (P.status && !P.failed) P.status.hidden = true;
    }
  };

  // The strip is shown where touch is the way in: a coarse primary pointer
  // (a phone or tablet; whether a keyboard is attached, no browser tells),
  // or once the screen has been touched.
  P.coarse = function () {
    return !!(window.matchMedia && window.matchMedia("(pointer: coarse)").matches);
  };
  P.wantsStrip = function () { return P.touched || P.coarse(); };

  // The browser's zoom, where the window tells it: chromium keeps the
  // window's outer size in pixels of the screen and the inner one in the
  // page's, zoomed. (Firefox zooms both: there it reads 1.) A narrower page
  // for another reason (developer tools or a side panel beside it) is no
  // zoom: the height would not match, with at most the browser's bars
  // above. Within 5 % it is 1: the window's frame.
  P.toldZoom = function () {
    var ow = window.outerWidth, oh = window.outerHeight;
    var iw = window.innerWidth, ih = window.innerHeight;
    if (!ow || !oh || !iw || !ih) return 1;
    var z = ow / iw, bars = oh - ih * z;
    if (Math.abs(z - 1) <= 0.05 || bars < -1 || bars > 250) return 1;
    return Math.round(z * 100) / 100;
  };

  // The zoom at the device pixel ratio dpr, with a viewport of cssW x cssH
  // CSS pixels. Both browsers give the ratio as the screen's own ratio
  // times the zoom; where the window does not tell the zoom (Firefox,
  // whose every size is zoomed, the screen's too), nothing tells the two
  // apart at any one moment, but a change does: a new ratio on a viewport
  // of the same size in device pixels is a new zoom (the window stayed,
  // the page was zoomed), and one that changes that size is another screen
  // (the same window, its page in the same CSS pixels: the zoom stays).
  // The first ratio is the one the site judged on this screen before
  // (Firefox keeps a site's zoom for its next visits, and shows a reload or
  // a new tab at that zoom from the start), else the screen's own (1 if it
  // is less: no screen has fewer device pixels than CSS pixels).
  //
  // Chromium may tell a resized window's new outer size only frames after
  // its new inner one, with no event then: read at that resize, the zoom
  // would be the old window over the new page (a picture shrunk and
  // smoothed for good). The zoom is part of the ratio, so it is judged
  // again only when the ratio is new, and kept while the window is resized.
  // Sizes and ratios that differ by a browser's rounding, or by chromium's
  // window frame, at most.
  var near = function (a, b) { return Math.abs(a - b) <= 0.03 * Math.max(a, b); };
  P.zoomFor = function (dpr, cssW, cssH) {
    var last = P.seen, w = cssW * dpr, h = cssH * dpr;
    P.seen = { dpr: dpr, w: w, h: h };
    if (last && dpr === last.dpr && P.ratio) return P.zoomNow;
    var told = P.toldZoom();
    if (told !== 1) {
      // What the window tells is its frame's few pixels off: a ratio known
      // before that explains it stays, exact.
      var known = P.ratio || P.remembered(dpr);
      P.ratio = known && near(dpr / known, told) ? known : dpr / told;
    } else if (!P.ratio) {
      P.ratio = P.remembered(dpr) || Math.max(1, dpr);
    } else if (!near(w, last.w) || !near(h, last.h)) {
      P.ratio = dpr / P.zoomNow;
    }
    var z = Math.round((dpr / P.ratio) * 100) / 100;
    P.zoomNow = Math.abs(z - 1) <= 0.05 ? 1 : z;
    P.remember(dpr);
    return P.zoomNow;
  };

  // The screens' own ratios, kept by the site for its next pages (a
  // reload, a new tab, another day), each with the screen's size in device
  // pixels, the same at every zoom: [width, height, ratio].
  var kRatiosKey = "zavro-othello-screen-ratios";
  P.screenSize = function (dpr) {
    var s = window.screen, k = dpr / P.toldZoom(); // chromium's screen is unzoomed
    return s ? [Math.round(s.width * k), Math.round(s.height * k)] : [0, 0];
  };
  P.kept = function () {
    try {
      var kept = JSON.parse(window.localStorage.getItem(kRatiosKey));
      return Array.isArray(kept) ? kept : [];
    } catch (e) {
      return []; // no storage, or nothing kept
    }
  };
  P.keptFor = function (size, kept) {
    return kept.filter(function (s) {
      return Array.isArray(s) && near(s[0], size[0]) && near(s[1], size[1]);
    });
  };
  P.remembered = function (dpr) {
    var s = P.keptFor(P.screenSize(dpr), P.kept())[0];
    return s && s[2] > 0 ? s[2] : 0;
  };
  P.remember = function (dpr) {
    var size = P.screenSize(dpr), kept = P.kept(), mine = P.keptFor(size, kept);
    kept = kept.filter(function (s) { return mine.indexOf(s) < 0; });
    kept.push([size[0], size[1], P.ratio]);
    try {
      window.localStorage.setItem(kRatiosKey, JSON.stringify(kept.slice(-8)));
    } catch (e) { /* no storage: the next page judges afresh */ }
  };

  P.layout = function () {
    var cssW = document.documentElement.clientWidth || window.innerWidth;
    var cssH = document.documentElement.clientHeight || window.innerHeight;
    var withStrip = P.wantsStrip();
    var dpr = window.devicePixelRatio || 1;
    var p = P.placement(cssW, cssH, dpr, withStrip, P.coarse(), P.zoomFor(dpr, cssW, cssH));
    P.laidOut = [cssW, cssH, dpr]; // for tests
    if (p.scale !== P.scale) {
      if (P.pictureBehind) {
        P.pictureCtx.drawImage(P.canvas, 0, 0);
        P.pictureBehind = false;
      }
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
    s.imageRendering = p.smooth ? "auto" : "";
    P.strip.hidden = !withStrip;
    if (withStrip) {
      var t = P.strip.style;
      t.left = p.stripLeft + "px";
      t.top = p.stripTop + "px";
      t.width = p.strip.width + "px";
      t.height = p.strip.height + "px";
      t.flexDirection = p.strip.below ? "row" : "column";
      t.setProperty("--button", p.strip.button + "px");
      t.setProperty("--gap", p.strip.gap + "px");
    }
    // The line under the screen, inside the viewport; with the strip below,
    // above the screen, and beside it, over the screen's last row: never
    // over the keys.
    var e = P.ended.style, lineH = P.ended.offsetHeight;
    var top = Math.min(p.top + p.height, cssH - lineH);
    if (withStrip) top = p.strip.below ? p.top - lineH : p.top + p.height - lineH;
    e.top = Math.max(0, top) + "px";
    e.left = withStrip ? p.left + "px" : "0";
    e.width = withStrip ? p.width + "px" : "auto";
    e.right = withStrip ? "auto" : "0";
  };

  P.showEnded = function (shown) {
    P.ended.hidden = !shown;
    if (shown) {
      P.layout();
      P.say(P.ended.textContent);
    }
  };

  // --- what stops the program ------------------------------------------------

  // One plain line in place of the picture: why the program cannot start or
  // go on. The first reason stays.
  P.fail = function (text) {
    if (P.failed) return;
    P.failed = text;
    var s = P.status || (typeof document !== "undefined" && document.getElementById("status"));
    if (!s) return;
    s.textContent = text;
    s.hidden = false;
    s.classList.add("now");
  };

  P.failWhy = function (what) {
    var text = String(what && what.message ? what.message : what);
    if (/wasm|WebAssembly|fetch|both async and sync/i.test(text) && !P.stats.waits) {
      if (location.protocol === "file:") {
        return "ZAVRO Othello cannot load its index.wasm from a file on disk in this browser: " +
               "open zavro-othello.html instead (the one-file build).";
      }
      return "ZAVRO Othello could not load its program (index.wasm): " + text;
    }
    return "ZAVRO Othello has stopped: " + text + ". Reload the page to start again.";
  };

  // --- the on-screen keys ----------------------------------------------------

  P.makeStrip = function () {
    var strip = P.strip;
    var blocks = [document.createElement("div"), document.createElement("div")];
    blocks[0].className = "arrows";
    blocks[1].className = "others";
    P.stripKeys.forEach(function (k, i) {
      var b = document.createElement("button");
      b.type = "button";
      b.textContent = k.label;
      if (k.label !== k.name) b.setAttribute("aria-label", k.name);
      if (k.label.length === 1) b.className = "short";
      b.dataset.key = k.name;
      blocks[i < 4 ? 0 : 1].appendChild(b);
      P.holdable(b, k);
    });
    blocks.forEach(function (d) { strip.appendChild(d); });
  };

  // A button that gives a key's press while pressed and its release when
  // let go; a held arrow repeats. A click with no pointer (a screen
  // reader's, or the keyboard's) is a press and a release.
  P.holdable = function (b, k) {
    var held = null; // the pointer holding it
    var repeat = 0;
    var event = function (flags) { return { flags: flags, code: k.code, key: k.key }; };
    var release = function () {
      if (held === null) return;
      held = null;
      clearTimeout(repeat);
      repeat = 0;
      b.classList.remove("held");
      P.push(event(0));
    };
    var again = function () {
      P.push(event(P.flags.down | P.flags.repeat));
      repeat = setTimeout(again, P.repeatEvery);
    };
    b.addEventListener("pointerdown", function (e) {
      // No focus taken from the game, no text selected, no mouse events.
      e.preventDefault();
      if (e.button !== 0 || held !== null) return;
      held = e.pointerId;
      if (b.setPointerCapture) {
        try { b.setPointerCapture(e.pointerId); } catch (err) { /* a synthetic pointer */ }
      }
      b.classList.add("held");
      P.push(event(P.flags.down));
      if (k.repeats) repeat = setTimeout(again, P.repeatDelay);
    });
    b.addEventListener("pointerup", release);
    b.addEventListener("pointercancel", release);
    b.addEventListener("lostpointercapture", release);
    b.addEventListener("click", function (e) {
      if (e.detail !== 0) return; // a pointer's click: pressed and released already
      P.push(event(P.flags.down));
      P.push(event(0));
    });
    b.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  };

  // The grid of 8 rows of 8 squares, and the panel's 8 lines.
  P.makeWords = function (board, panel) {
    if (!board || !panel) return;
    P.squares = [];
    for (var r = 0; r < 8; ++r) {
      var row = document.createElement("div");
      row.setAttribute("role", "row");
      for (var c = 0; c < 8; ++c) {
        var cell = document.createElement("div");
        cell.setAttribute("role", "gridcell");
        row.appendChild(cell);
        P.squares.push(cell);
      }
      board.appendChild(row);
    }
    for (var i = 0; i < 8; ++i) {
      var p = document.createElement("p");
      p.hidden = true;
      panel.appendChild(p);
    }
    P.panel = panel;
  };

  // --- start -----------------------------------------------------------------

  P.start = function () {
    P.canvas = document.getElementById("screen");
    P.game = document.getElementById("board") || P.canvas;
    P.ended = document.getElementById("ended");
    P.status = document.getElementById("status");
    P.strip = document.getElementById("keys");
    P.news = document.getElementById("news");
    P.makeWords(document.getElementById("board"), document.getElementById("panel"));
    // The script runs: the line under the picture says so while the
    // program loads (shown only if that takes long).
    if (P.status) P.status.textContent = "ZAVRO Othello is loading ...";
    if (P.failed) {
      var why = P.failed;
      P.failed = null;
      P.fail(why);
    }
    if (typeof WebAssembly !== "object") {
      P.fail("ZAVRO Othello needs WebAssembly, which this browser does not run.");
    }
    for (var r = 0; r < kRows; ++r) P.rows.push("");
    P.makeStrip();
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
    window.addEventListener("blur", function () { P.push({ flags: P.flags.blur, code: "", key: "" }); });
    window.addEventListener("resize", P.layout);
    // The page's own size also changes with no resize of the window: a
    // scrollbar that goes once the page's style applies (Firefox may run
    // this script before it applies even the style written above it).
    if (window.ResizeObserver) {
      new ResizeObserver(function () { P.layout(); }).observe(document.documentElement);
    }
    // A touch anywhere shows the on-screen keys from then on.
    var touched = function (e) {
      if (e.pointerType && e.pointerType !== "touch") return;
      if (P.touched) return;
      P.touched = true;
      P.layout();
    };
    window.addEventListener("pointerdown", touched, true);
    window.addEventListener("touchstart", touched, { capture: true, passive: true });
    // (Its own focus, not the click's, which would find nothing to focus.)
    P.canvas.addEventListener("mousedown", function (e) {
      e.preventDefault();
      P.game.focus();
    });
    P.canvas.addEventListener("pointerdown", function (e) {
      if (e.pointerType === "touch") e.preventDefault();
    });
    window.addEventListener("error", function (e) { P.fail(P.failWhy(e.error || e.message)); });
    window.addEventListener("unhandledrejection", function (e) { P.fail(P.failWhy(e.reason)); });
    // A change of the device pixel ratio (zoom, another monitor) is no
    // resize of the viewport in every browser.
    var watchRatio = function () {
      var q = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
      q.addEventListener("change", function () { P.layout(); watchRatio(); }, { once: true });
    };
    watchRatio();
    var coarse = window.matchMedia("(pointer: coarse)");
    if (coarse.addEventListener) coarse.addEventListener("change", P.layout);
    P.layout();
    P.game.focus();
    // Installed and offline: served over HTTP(S) as the site (the one-file
    // build has no worker beside it, and a page from disk registers none).
    var site = document.querySelector("link[rel=manifest]");
    if (site && "serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
      navigator.serviceWorker.register("sw.js").catch(function () { /* plays online */ });
    }
  };

  return P;
})();

if (typeof document !== "undefined") ZavroPage.start();
if (typeof Module !== "undefined") {
  // Emscripten's runtime calls this when it cannot go on: the program did
  // not load or compile, or it crashed.
  Module.onAbort = function (what) { ZavroPage.fail(ZavroPage.failWhy(what)); };
}
if (typeof module !== "undefined" && module.exports) module.exports = ZavroPage;
