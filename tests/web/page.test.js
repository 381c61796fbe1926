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
