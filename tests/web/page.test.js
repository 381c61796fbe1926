// The web page's own script, without a browser: where the picture goes,
// which keys stay the browser's, and the one wait of the program.
//
//   node --test tests/web/page.test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");

const page = require(path.join(__dirname, "..", "..", "platform", "web", "page.js"));

test("the picture takes the largest whole scale that fits, centred on device pixels", () => {
  const cases = [
    // css width, height, device pixel ratio -> scale, left, top (device pixels)
    [[640, 400, 1], [1, 0, 0]],
    [[1279, 799, 1], [1, 319, 199]],
    [[1280, 800, 1], [2, 0, 0]],
    [[1920, 1080, 1], [2, 320, 140]],
    [[800, 600, 2], [2, 160, 200]],
    // 1200 x 900 device pixels hold scale 1: 1200 / 640 < 2.
    [[800, 600, 1.5], [1, 280, 250]],
    // 557 css px at 1.5 are a surface of 836 device px.
    [[1000, 557, 1.5], [2, 110, 18]],
    [[1002, 559, 1.25], [1, 306, 149]],
    // Smaller than the picture: all of it, shrunk to fit, centred.
    [[320, 200, 1], [1, 0, 0, 320, 200]],
    [[500, 157, 1], [1, 124, 0, 251, 157]],
    [[639, 900, 1], [1, 0, 250, 639, 399]],
    [[400, 300, 1.5], [1, 0, 37, 600, 375]],
    [[0, 0, 1], [1, 0, 0, 0, 0]],
  ];
  for (const [[w, h, dpr], [scale, left, top, width = 640 * scale, height = 400 * scale]]
       of cases) {
    const p = page.placement(w, h, dpr);
    const what = `${w} x ${h} at ${dpr}`;
    assert.strictEqual(p.scale, scale, what);
    assert.strictEqual(p.smooth, width < 640, what);
    // In css px, just above the device pixel (layout keeps 1/64 px and
    // rounds down), never below it.
    const device = [[p.left, left], [p.top, top], [p.width, width], [p.height, height]];
    for (const [css, px] of device) {
      assert.ok(css * dpr >= px && css * dpr < px + dpr / 64 + 1e-9, `${what}: ${css} for ${px}`);
    }
  }
});

test("with the key strip, a touch device's picture spans the width or fills the height", () => {
  const cases = [
    // css width, height, ratio, touch -> scale of the canvas, smoothed, css size
    // A portrait phone: the width, scaled to fit (whole scale 1 would waste 45 %).
    [[390, 844, 3, true], [2, true, 390, 243.75]],
    // A landscape phone: the height, the strip beside.
    [[844, 390, 3, true], [3, true, 624, 390]],
    // A portrait tablet: whole scale 2 wastes 22 % of the width: sharp.
    [[820, 1180, 2, true], [2, false, 640, 400]],
    // A touched desktop keeps the whole scale, the strip beside it.
    [[1400, 900, 1, false], [1, false, 640, 400]],
  ];
  for (const [[w, h, dpr, touch], [scale, smooth, width, height]] of cases) {
    const p = page.placement(w, h, dpr, true, touch);
    const what = `${w} x ${h} at ${dpr}`;
    assert.strictEqual(p.scale, scale, what);
    assert.strictEqual(p.smooth, smooth, what);
    assert.ok(Math.abs(p.width - width) < 0.5 && Math.abs(p.height - height) < 0.5,
              `${what}: ${p.width} x ${p.height}`);
    // Picture and strip inside the viewport, side by side or one above the other.
    const s = p.strip;
    assert.ok(p.left >= 0 && p.top >= 0 && p.left + p.width <= w && p.top + p.height <= h, what);
    assert.ok(p.stripLeft >= 0 && p.stripTop >= 0 && p.stripLeft + s.width <= w + 1e-9 &&
              p.stripTop + s.height <= h + 1e-9, what);
    if (s.below) assert.ok(p.stripTop >= p.top + p.height - 1e-9, what);
    else assert.ok(p.stripLeft >= p.left + p.width - 1e-9, what);
  }
});

test("the event flags are the ones page_bridge.h names", () => {
  const fs = require("node:fs");
  const header = fs.readFileSync(
    path.join(__dirname, "..", "..", "platform", "web", "page_bridge.h"), "utf8");
  const named = {};
  for (const m of header.matchAll(/kEvent(\w+) = (\d+)/g)) {
    named[m[1][0].toLowerCase() + m[1].slice(1)] = Number(m[2]);
  }
  assert.ok(Object.keys(named).length >= 9);
  assert.deepStrictEqual(page.flags, named);
});

test("chords the browser keeps never reach the game; Ctrl+Break and Tab's focus", () => {
  const ev = (type, code, key, mods = {}) => Object.assign(
    { type, code, key, ctrlKey: false, altKey: false, metaKey: false, shiftKey: false,
      preventDefault() { this.prevented = true; } }, mods);
  const cases = [
    [ev("keydown", "Digit1", "1", { ctrlKey: true }), false, false],
    [ev("keydown", "Digit1", "1", { altKey: true }), false, false],
    [ev("keydown", "KeyZ", "z", { metaKey: true }), false, false],
    [ev("keydown", "Tab", "Tab"), false, false],
    [ev("keydown", "Tab", "Tab", { shiftKey: true }), false, false],
    [ev("keydown", "Pause", "Cancel", { ctrlKey: true }), true, true],
    [ev("keydown", "ControlLeft", "Control", { ctrlKey: true }), true, false],
    [ev("keydown", "Digit1", "1"), true, true],
    [ev("keyup", "Digit1", "1", { ctrlKey: true }), true, false],
  ];
  for (const [e, queued, prevented] of cases) {
    page.queue.length = 0;
    page.onKey(e);
    const what = `${e.type} ${e.code} ${JSON.stringify([e.ctrlKey, e.altKey, e.metaKey])}`;
    assert.strictEqual(page.queue.length, queued ? 1 : 0, what);
    assert.strictEqual(!!e.prevented, prevented, what);
  }
  page.queue.length = 0;
});

test("the browser keeps its shortcuts; every other key is the game's", () => {
  const key = (code, mods = {}) => Object.assign({ code, ctrlKey: false, altKey: false,
                                                   metaKey: false }, mods);
  const browserKeeps = [key("KeyR", { ctrlKey: true }), key("KeyW", { ctrlKey: true }),
                        key("KeyI", { ctrlKey: true, shiftKey: true }),
                        key("Equal", { ctrlKey: true }), key("Minus", { ctrlKey: true }),
                        key("Digit0", { ctrlKey: true }), key("F5"), key("F11"), key("F12"),
                        key("ArrowLeft", { altKey: true }), key("KeyL", { metaKey: true }),
                        key("Tab")];
  const gameKeys = [key("ArrowUp"), key("ArrowDown"), key("ArrowLeft"), key("ArrowRight"),
                    key("Space"), key("PageDown"), key("End"), key("Enter"), key("Escape"),
                    key("KeyZ"), key("Digit1"), key("Backspace"),
                    key("ArrowDown", { shiftKey: true }), key("Pause", { ctrlKey: true })];
  for (const e of browserKeeps) assert.strictEqual(page.browserKeeps(e), true, JSON.stringify(e));
  for (const e of gameKeys) assert.strictEqual(page.browserKeeps(e), false, JSON.stringify(e));
});

test("a wait with no deadline sets no timer, and a key event ends it", async (t) => {
  const timers = [];
  t.mock.method(global, "setTimeout", (f, ms) => (timers.push(ms), timers.length));
  t.mock.method(global, "clearTimeout", () => {});
  page.queue.length = 0;
  let done = false;
  const waiting = page.wait(-1).then(() => (done = true));
  await new Promise((r) => setImmediate(r));
  assert.strictEqual(done, false);
  assert.deepStrictEqual(timers, []);
  page.onKey({ type: "keydown", code: "KeyZ", key: "z", preventDefault() {},
               ctrlKey: false, altKey: false, metaKey: false, shiftKey: false });
  await waiting;
  assert.strictEqual(page.hasEvents(), true);
  assert.deepStrictEqual(page.nextEvent(), { flags: 1, code: "KeyZ", key: "z" });
  assert.strictEqual(page.nextEvent(), null);
});

test("a wait with a deadline sets one timer, and returns at once with events queued",
     async (t) => {
  const timers = [];
  t.mock.method(global, "setTimeout", (f, ms) => (timers.push(ms), setImmediate(f), 1));
  t.mock.method(global, "clearTimeout", () => {});
  page.queue.length = 0;
  await page.wait(250);
  assert.deepStrictEqual(timers, [250]);
  page.push({ flags: 0, code: "KeyZ", key: "z" });
  await page.wait(250);
  assert.deepStrictEqual(timers, [250]);
  page.queue.length = 0;
});

test("a flood of events is bounded", () => {
  page.queue.length = 0;
  for (let i = 0; i < 10000; ++i) page.push({ flags: 1, code: "KeyZ", key: "z" });
  assert.strictEqual(page.queue.length, 4096);
  page.queue.length = 0;
});

test("the browser's zoom scales the whole scale; at 100 % it stays whole and sharp", () => {
  // A 1366 x 768 laptop and a 1920 x 1080 screen at several zooms, as
  // chromium zooms: the ratio times the zoom, the css viewport divided by it.
  const cases = [
    // device width, height, zoom -> device pixels of the picture's width, smoothed
    [[1366, 768, 1], [640, false]],
    [[1366, 768, 1.25], [800, true]],
    [[1366, 768, 2], [1228, true]], // all the height there is
    [[1366, 768, 3], [1228, true]],
    [[1920, 1080, 1], [1280, false]],
    [[1920, 1080, 1.5], [1728, true]],
    [[1920, 1080, 0.5], [640, false]], // Ctrl+Minus: smaller, a whole scale again
    [[1920, 1080, 0.67], [857, true]],
    [[1366, 768, 0.5], [320, true]],
  ];
  for (const [[dw, dh, zoom], [width, smooth]] of cases) {
    const p = page.placement(dw / zoom, dh / zoom, zoom, false, false, zoom);
    const what = `${dw} x ${dh} at ${zoom * 100} %`;
    assert.ok(Math.abs(p.width * zoom - width) < 1, `${what}: ${p.width * zoom}`);
    assert.strictEqual(p.smooth, smooth, what);
    assert.ok(p.left >= 0 && p.top >= 0 && p.left + p.width <= dw / zoom + 1e-9 &&
              p.top + p.height <= dh / zoom + 1e-9, what);
  }
});

test("the zoom is read where chromium's window tells it, and is not a side panel's", () => {
  const cases = [
    // outer width, height, inner width, height -> zoom
    [[1366, 768, 1366, 680], 1],
    [[1366, 768, 683, 340], 2],
    [[1366, 768, 1093, 544], 1.25],
    [[1366, 768, 2732, 1360], 0.5],
    [[1366, 768, 900, 680], 1], // developer tools or a side panel beside the page
    [[1366, 768, 1380, 690], 1], // within the window's frame
    [[0, 0, 1366, 768], 1],
  ];
  for (const [[ow, oh, iw, ih], zoom] of cases) {
    global.window = { outerWidth: ow, outerHeight: oh, innerWidth: iw, innerHeight: ih };
    assert.strictEqual(page.toldZoom(), zoom, JSON.stringify([ow, oh, iw, ih]));
  }
  delete global.window;
});

test("the zoom and the screen's own ratio told apart by how the ratio changes", () => {
  // What each browser shows the page of a window whose viewport is vw x vh
  // device pixels, on a screen of sw x sh device pixels whose own ratio is
  // base, at a zoom. Firefox: every size in CSS pixels at the ratio, which
  // it keeps to 1/60 of a CSS pixel. Chromium: the window and the screen
  // in pixels of the screen, the page zoomed.
  const firefox = (base, zoom, [vw, vh], [sw, sh] = [1920, 1080]) => {
    const dpr = 60 / Math.round(60 / (base * zoom));
    const css = (v) => Math.round(v / dpr);
    return { dpr, outerWidth: css(vw + 2), outerHeight: css(vh + 110), innerWidth: css(vw),
             innerHeight: css(vh), screen: { width: css(sw), height: css(sh) } };
  };
  const chromium = (base, zoom, [vw, vh], [ow, oh] = [vw + 16, vh + 88]) => {
    const dpr = base * zoom;
    return { dpr, outerWidth: ow / base, outerHeight: oh / base,
             innerWidth: Math.round(vw / dpr), innerHeight: Math.round(vh / dpr),
             screen: { width: 1920 / base, height: 1080 / base } };
  };
  const storage = () => {
    const kept = new Map();
    return { getItem: (k) => (kept.has(k) ? kept.get(k) : null),
             setItem: (k, v) => kept.set(k, String(v)) };
  };
  const refused = { getItem() { throw new Error("denied"); },
                    setItem() { throw new Error("denied"); } };
  const window = [1000, 600];
  const site = storage(); // what the site keeps from the Firefox keys below
  const chromiumSite = storage();
  const rescaled = storage();
  const runs = {
    "Firefox on a screen of ratio 1: Ctrl+Plus, Ctrl+0, Ctrl+Minus": [site, [
      [firefox(1, 1, window), 1], [firefox(1, 1.1, window), 1.09], [firefox(1, 2, window), 2],
      [firefox(1, 3, window), 3], [firefox(1, 1, window), 1], [firefox(1, 0.5, window), 0.5],
      [firefox(1, 0.9, window), 0.9], [firefox(1, 2, window), 2]]],
    "the site reloaded, or in a new tab, at 200 % from the start": [site, [
      [firefox(1, 2, window), 2]]],
    "the site on a screen of ratio 2 at 100 %": [site, [
      [firefox(2, 1, window, [3840, 2160]), 1]]],
    "the site back on the first screen at 200 %": [site, [[firefox(1, 2, window), 2]]],
    "no storage: each page judged afresh": [refused, [
      [firefox(1, 1, window), 1], [firefox(1, 2, window), 2]]],
    "Firefox on a screen of ratio 2: 100 % stays whole, not a zoom": [storage(), [
      [firefox(2, 1, window), 1], [firefox(2, 1.1, window), 1.11], [firefox(2, 2, window), 2],
      [firefox(2, 0.5, window), 0.5], [firefox(2, 1, window), 1]]],
    "Firefox at 200 %, the window resized, then Ctrl+0": [storage(), [
      [firefox(1, 1, window), 1], [firefox(1, 2, window), 2], [firefox(1, 2, [1400, 900]), 2],
      [firefox(1, 1, [1400, 900]), 1]]],
    "Firefox at 150 %, the window moved to a screen of ratio 2": [storage(), [
      [firefox(1, 1, window), 1], [firefox(1, 1.5, window), 1.5],
      [firefox(2, 1.5, [2000, 1200]), 1.5], [firefox(2, 1, [2000, 1200]), 1]]],
    "Firefox as the desktop's scale goes from 1 to 2 on the same screen": [rescaled, [
      [firefox(1, 1, window), 1], [firefox(2, 1, [2000, 1200]), 1]]],
    "that page reloaded: the new scale kept, not the old": [rescaled, [
      [firefox(2, 1, [2000, 1200]), 1]]],
    "Firefox's new tab that shows the site at 100 % first, zoomed then": [storage(), [
      [firefox(1, 1, window), 1], [firefox(1, 2, window), 2]]],
    "Firefox opened at 50 %: below any screen's own ratio": [storage(), [
      [firefox(1, 0.5, window), 0.5], [firefox(1, 1, window), 1]]],
    // What nothing tells: a page opened at 200 % with nothing kept from
    // before reads as a screen of ratio 2 at 100 % (a sharp whole scale).
    "Firefox opened at 200 % with nothing kept": [storage(), [[firefox(1, 2, window), 1]]],
    // Chromium may tell a resized window's outer size frames after the
    // inner one: judged then, zooms of 0.53 and 1.37.
    "chromium resized, zoomed, resized at 200 %, and back": [storage(), [
      [chromium(1, 1, [800, 512]), 1], [chromium(1, 1, [1500, 1012], [800, 600]), 1],
      [chromium(1, 1, [1500, 1012]), 1], [chromium(1, 2, [1366, 680]), 2],
      [chromium(1, 2, [2000, 1200], [1366, 768]), 2], [chromium(1, 1, [2000, 1200]), 1]]],
    // Its window's frame makes the told zoom of a 1200 x 900 window on a
    // screen of ratio 2 1.3 % too large: 100 % must stay exactly 100 %.
    "chromium on a screen of ratio 2: Ctrl+Plus, Ctrl+0, Ctrl+Minus": [chromiumSite, [
      [chromium(2, 1, [1200, 900]), 1], [chromium(2, 1.1, [1200, 900]), 1.1],
      [chromium(2, 2, [1200, 900]), 2], [chromium(2, 1, [1200, 900]), 1],
      [chromium(2, 0.9, [1200, 900]), 0.9]]],
    "that site reloaded at 200 %": [chromiumSite, [[chromium(2, 2, [1200, 900]), 2]]],
    "chromium opened at 200 % on a screen of ratio 2, then another screen": [storage(), [
      [chromium(2, 2, [1200, 900]), 2.03], [chromium(2, 1, [1200, 900]), 1],
      [chromium(1, 1, [1000, 600]), 1]]],
  };
  for (const [name, [kept, steps]] of Object.entries(runs)) {
    page.seen = null;
    page.ratio = 0;
    steps.forEach(([w, zoom], i) => {
      global.window = Object.assign({ localStorage: kept }, w);
      const z = page.zoomFor(w.dpr, w.innerWidth, w.innerHeight);
      // 100 % exactly: the whole scale, sharp.
      assert.ok(zoom === 1 ? z === 1 : Math.abs(z - zoom) < 0.015,
                `${name}, step ${i + 1}: ${z}, not ${zoom}`);
    });
  }
  delete global.window;
  page.seen = null;
  page.ratio = 0;
});

test("announcements never queue up: what waits is told as one, and bounded", () => {
  let now = 0;
  const timers = [];
  const said = [];
  const saved = [page.now, page.setTimer, page.news];
  page.now = () => now;
  page.setTimer = (f, ms) => (timers.push({ f, at: now + ms }), timers.length);
  page.news = { set textContent(text) { said.push([now, text]); } };
  const run = (until) => {
    for (;;) {
      const next = timers.filter((t) => t.f).sort((a, b) => a.at - b.at)[0];
      if (!next || next.at > until) break;
      now = next.at;
      const f = next.f;
      next.f = null;
      f();
    }
    now = until;
  };
  const quiet = () => { run(now + 100000); said.length = 0; };
  quiet();
  // A game between two computers: a move a second, each told in 64
  // characters (about 3.8 s of speech), for a minute.
  const move = (i) => `WHITE plays C${i % 8 + 1}, 1 disc turned. BLACK 3, WHITE 3. Player 1 Turn`;
  const start = now;
  for (let i = 0; i < 60; ++i) {
    run(start + i * 1000);
    page.say(move(i), false);
  }
  run(start + 200000);
  // Spoken one after the other, never over the one before, each at most
  // sayMost characters; the last move is told, and soon after it came.
  for (let i = 1; i < said.length; ++i) {
    assert.ok(said[i][0] >= said[i - 1][0] + said[i - 1][1].length * page.sayPerChar, i);
  }
  for (const [, text] of said) assert.ok(text.length <= page.sayMost, text);
  const [lastAt, last] = said[said.length - 1];
  assert.ok(last.endsWith(move(59)), last);
  assert.ok(lastAt - start - 59000 <= page.sayMost * page.sayPerChar, lastAt - start);
  quiet();

  // A held arrow: only where the cursor came to rest.
  page.say("A1, empty", true);
  for (let c = 1; c < 8; ++c) page.say(`${"ABCDEFGH"[c]}1, empty`, true);
  run(now + 10000);
  assert.deepStrictEqual(said.map((s) => s[1]), ["A1, empty", "H1, empty"]);
  quiet();

  // A human's move, then the computer's a second later: both, as one.
  page.say("D3, empty, a legal move", true);
  page.say("BLACK plays D3, 1 disc turned. BLACK 4, WHITE 1. Player 2 Turn", false);
  run(now + 1000);
  page.say("WHITE plays C3, 1 disc turned. BLACK 3, WHITE 3. Player 1 Turn. C3, white", false);
  run(now + 20000);
  assert.deepStrictEqual(said.map((s) => s[1]), [
    "D3, empty, a legal move",
    "BLACK plays D3, 1 disc turned. BLACK 4, WHITE 1. Player 2 Turn. " +
      "WHITE plays C3, 1 disc turned. BLACK 3, WHITE 3. Player 1 Turn. C3, white"]);
  [page.now, page.setTimer, page.news] = saved;
});
