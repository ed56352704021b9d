// The report page's fixed style and script. The script reads only the page
// itself (the tracks' data attributes and the JSON blocks) and writes text
// with textContent, never as markup.

#include "app/report/report_html.hpp"

namespace app {

// The raw string passes backslashes through untouched, so "\25be" reaches the browser as a CSS
// escape for the fold arrow; the text must not contain the closing delimiter. Class names such as
// mark, fail, goto and markbox are also looked up by the script, so rename them in both. Marks use
// non-scaling-stroke because a track's viewBox is measured in frames, and zooming would otherwise
// stretch their width. The cursor and hover box ignore pointer events so that marks beneath them
// can still be clicked. The label font size matches the six pixels per character assumed in
// drawLabels.
const char* const kReportStyle = R"css(
body { font: 13px sans-serif; margin: 0; color: #222; background: #fff; }
header { padding: 8px 12px; border-bottom: 1px solid #ccc; }
h1 { font-size: 16px; margin: 0 0 4px; }
.summary { margin: 4px 0; font-size: 14px; }
.summary.failed { color: #b00020; font-weight: bold; }
.summary.passed { color: #1b6e20; }
#overview { margin: 4px 0 8px; padding: 0; list-style: none; line-height: 1.6; }
#overview b { display: inline-block; min-width: 150px; }
#overview .bad b, .note.bad { color: #b00020; }
#overview .good b { color: #1b6e20; }
.target { font-weight: bold; }
.goto { color: #0b57d0; cursor: pointer; text-decoration: underline dotted; }
.controls button { margin-right: 4px; }
.hint, #view { color: #666; margin-left: 8px; }
#page { display: flex; align-items: flex-start; }
main { flex: 1 1 auto; min-width: 0; padding: 0 12px 12px; user-select: none; cursor: grab;
       position: relative; }
.row { display: flex; align-items: center; height: 18px; }
.label { flex: 0 0 260px; box-sizing: border-box; overflow: hidden; text-overflow: ellipsis; white-space: pre;
         font-size: 12px; }
.label.quiet { color: #888; }
svg.track { flex: 1 1 auto; width: 100%; height: 16px; background: #f4f4f4; }
svg.axis { flex: 1 1 auto; width: 100%; height: 28px; }
.ruler { height: 32px; position: sticky; top: 0; z-index: 5; background: #fff;
         border-bottom: 1px solid #ccc; }
.axis line { stroke: #999; }
.axis text { font-size: 10px; fill: #444; }
rect.bar { fill: #3f74c9; }
.routines rect.bar { fill: #8451c4; }
.found rect.bar { fill: #d9822b; }
.row.target .label { font-weight: bold; }
rect.band0 { fill: #dfeedd; }
rect.band1 { fill: #dde4f0; }
.row.marks { height: 24px; }
.markbox { flex: 1 1 auto; position: relative; height: 22px; min-width: 0; }
.markbox svg.track { height: 22px; display: block; }
.mark-labels { position: absolute; inset: 0; overflow: hidden; pointer-events: none; }
.mark-labels span { position: absolute; top: 4px; font-size: 10px; line-height: 14px; white-space: pre;
                    padding: 0 2px; background: #fffc; color: #333; }
line.mark { stroke-width: 3px; vector-effect: non-scaling-stroke; cursor: pointer; }
line.mark.event { stroke: #e08a00; }
line.mark.log { stroke: #7a7a7a; }
line.mark.error { stroke: #8b0000; }
line.mark.link { stroke: #00808a; }
line.mark.pass { stroke: #2e9a3a; }
line.mark.fail { stroke: #e0002a; stroke-width: 5px; }
line.mark.current { stroke-width: 8px; }
#cursor { position: absolute; top: 0; bottom: 0; width: 2px; background: #1a73e8b0; z-index: 6;
          pointer-events: none; }
details > summary { list-style: none; cursor: pointer; }
details > summary::-webkit-details-marker { display: none; }
details > summary > .label::before { content: "\25be  "; }
details:not([open]) > summary > .label::before { content: "\25b8  "; }
#record { flex: 0 0 400px; box-sizing: border-box; position: sticky; top: 0; max-height: 100vh;
          overflow: auto; padding: 8px 12px; border-left: 1px solid #ccc; background: #fafafa; }
#record h2 { font-size: 14px; margin: 4px 0; }
#record video { width: 100%; max-height: 45vh; background: #000; }
line.destroyed { stroke: #111; stroke-width: 4px; vector-effect: non-scaling-stroke; }
#record-thumb { display: block; max-width: 100%; margin: 0 0 6px; border: 1px solid #ccc; }
#hover { position: fixed; z-index: 10; pointer-events: none; background: #fff;
         border: 1px solid #999; padding: 2px; font-size: 11px; box-shadow: 0 2px 6px #0004; }
#hover img { display: block; }
.stagebar { display: inline-flex; width: 240px; height: 10px; margin-right: 4px;
            vertical-align: middle; background: #f4f4f4; }
.stage { margin-left: 8px; white-space: nowrap; }
.stage i { display: inline-block; width: 9px; height: 9px; margin-right: 3px; }
.st0 { background: #7a7a7a; }
.st1 { background: #d9822b; }
.st2 { background: #8451c4; }
.st3 { background: #3f74c9; }
.st4 { background: #00808a; }
.st5 { background: #2e9a3a; }
#record pre { background: #fff; border: 1px solid #ddd; padding: 6px; margin: 0; font-size: 12px;
              white-space: pre-wrap; word-break: break-all; }
)css";

// The visible range is x0 and w, in frames. Code that changes them calls apply, which clamps w
// first, then x0, and redraws tracks, ruler, labels and cursor. Zooming keeps the frame under the
// pointer still: with first 0 and w 1000, halving at the middle gives w 500 and x0 250. For 600
// frames over 1100 pixels, niceStep gets 60 and rounds up to a tick every 100. Video seeks aim
// half a step into a frame, so rounding cannot land on its neighbour. The fromVideo flag stops
// show from seeking a video that is already reporting its own position.
const char* const kReportScript = R"js(
"use strict";
(function () {
  const body = document.body;
  const first = Number(body.dataset.first);
  const end = Number(body.dataset.end);
  const total = Math.max(1, end - first);
  const records = JSON.parse(document.getElementById("records").textContent);
  const clock = JSON.parse(document.getElementById("clock").textContent);
  const tracks = Array.from(document.querySelectorAll("svg.track"));
  const ruler = document.getElementById("ruler");
  const timeline = document.getElementById("timeline");
  const view = document.getElementById("view");
  const cursor = document.getElementById("cursor");
  const video = document.getElementById("video");
  const boxes = Array.from(document.querySelectorAll(".markbox"));
  const NS = "http://www.w3.org/2000/svg";
  let x0 = first;
  let w = total;

  // Time of frame f: from the last clock point at or before it, in its step.
  function timeOf(f) {
    let p = clock[0];
    for (const q of clock) {
      if (q[0] <= f) p = q; else break;
    }
    return p ? p[1] + (f - p[0]) * p[2] : 0;
  }
  function niceStep(span, px) {
    const raw = span / Math.max(1, px / 110);
    const pow = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 5, 10]) if (m * pow >= raw) return Math.max(1, m * pow);
    return Math.max(1, 10 * pow);
  }
  function svg(name, attrs, text) {
    const e = document.createElementNS(NS, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function drawRuler() {
    const px = ruler.clientWidth || 800;
    ruler.setAttribute("viewBox", "0 0 " + px + " 28");
    while (ruler.firstChild) ruler.removeChild(ruler.firstChild);
    const step = niceStep(w, px);
    for (let f = Math.ceil(x0 / step) * step; f <= x0 + w; f += step) {
      const x = (f - x0) / w * px;
      ruler.appendChild(svg("line", {x1: x, x2: x, y1: 0, y2: 28}));
      ruler.appendChild(svg("text", {x: x + 2, y: 11}, String(f)));
      ruler.appendChild(svg("text", {x: x + 2, y: 24}, timeOf(f).toFixed(3) + " s"));
    }
  }
  // Each mark's label to its right where it runs into no other label;
  // failures are placed first, so a passed check never hides one.
  function drawLabels() {
    for (const box of boxes) {
      const layer = box.querySelector(".mark-labels");
      while (layer.firstChild) layer.removeChild(layer.firstChild);
      const px = box.clientWidth || 800;
      const marks = Array.from(box.querySelectorAll("line.mark"));
      const placed = [];
      for (const failures of [true, false]) {
        for (const m of marks) {
          const f = Number(m.dataset.frame);
          const text = m.dataset.label || "";
          if (m.classList.contains("fail") !== failures || !text) continue;
          if (f < x0 - 1 || f > x0 + w) continue;
          const left = (f + 0.5 - x0) / w * px + 3;
          const right = left + text.length * 6 + 8;
          if (placed.some((p) => left < p[1] && p[0] < right)) continue;
          placed.push([left - 3, right]);
          const span = document.createElement("span");
          span.textContent = text;
          span.style.left = left + "px";
          layer.appendChild(span);
        }
      }
    }
  }
  // The cursor: a line over the whole timeline at the frame shown.
  let cursorFrame = null;
  function drawCursor() {
    if (cursorFrame === null) return;
    const m = timeline.getBoundingClientRect();
    const r = ruler.getBoundingClientRect();
    const inView = cursorFrame >= x0 && cursorFrame < x0 + w;
    cursor.hidden = !inView;
    cursor.style.left = (r.left - m.left + (cursorFrame + 0.5 - x0) / w * r.width - 1) + "px";
  }
  function setCursor(frame) {
    cursorFrame = frame;
    cursor.dataset.frame = String(frame);
    if (frame < x0 || frame >= x0 + w) { x0 = frame - w / 2; apply(); } else drawCursor();
  }
  function apply() {
    w = Math.min(Math.max(w, Math.min(total, 8)), total);
    x0 = Math.min(Math.max(x0, first), first + total - w);
    const box = x0 + " 0 " + w + " 1";
    for (const t of tracks) t.setAttribute("viewBox", box);
    drawRuler();
    drawLabels();
    drawCursor();
    view.textContent = "frames " + Math.floor(x0) + "\u2013" + Math.ceil(x0 + w - 1);
  }
  function fraction(e) {
    const r = ruler.getBoundingClientRect();
    return Math.min(1, Math.max(0, (e.clientX - r.left) / Math.max(1, r.width)));
  }
  function zoom(at, factor) {
    const f = x0 + at * w;
    w *= factor;
    x0 = f - at * w;
    apply();
  }
  // The keys in the order the trace writer writes them.
  const keyOrder = ["frame", "time", "events", "activated", "deactivated", "log",
                    "routines_started", "routines_ended", "urls", "scene", "destroyed",
                    "errors", "expectations", "refused", "values"];
  function inTraceOrder(rec) {
    const out = {};
    for (const k of keyOrder) if (k in rec) out[k] = rec[k];
    for (const k in rec) if (!(k in out)) out[k] = rec[k];
    return out;
  }
  // A rendered run's pictures, by frame (none on a page of a plain trace).
  const thumbs = {};
  for (const img of document.querySelectorAll("#thumbs img.thumb"))
    thumbs[img.dataset.frame] = img.getAttribute("src");
  const recordThumb = document.getElementById("record-thumb");
  const hover = document.getElementById("hover");
  function showThumb(img, frame) {
    const src = thumbs[String(frame)];
    if (src) {
      img.setAttribute("src", src);
      img.alt = "frame " + frame;
    } else {
      img.removeAttribute("src");
      img.alt = "";
    }
    return Boolean(src);
  }
  // The video holds one picture per frame from the first, at the run's step.
  const step = (clock[0] && clock[0][2]) || 1 / 60;
  function videoFrame() {
    return Math.min(end - 1, first + Math.floor(video.currentTime / step + 1e-6));
  }
  // Seeks once the video knows its length.
  function seekVideo(t) {
    if (video.readyState > 0) video.currentTime = t;
    else video.addEventListener("loadedmetadata", () => { video.currentTime = t; }, {once: true});
  }
  function show(frame, fromVideo) {
    setCursor(frame);
    if (video && !fromVideo && (video.readyState === 0 || videoFrame() !== frame))
      seekVideo((frame - first + 0.5) * step);
    for (const m of document.querySelectorAll("line.mark.current")) m.classList.remove("current");
    for (const m of document.querySelectorAll('line.mark[data-frame="' + frame + '"]'))
      m.classList.add("current");
    document.getElementById("record-title").textContent =
        "Frame " + frame + " (" + timeOf(frame).toFixed(3) + " s)";
    const rec = records[String(frame)];
    const marked = document.querySelector('line.mark[data-frame="' + frame + '"]');
    document.getElementById("record-text").textContent = rec
        ? JSON.stringify(inTraceOrder(rec), null, 2)
        : marked ? "This frame's record is not in the page (past the limit of embedded records)."
                 : "Nothing happened in this frame: no events, changes, log lines or checks.";
    if (recordThumb) recordThumb.hidden = !showThumb(recordThumb, frame);
  }

  document.getElementById("zoom-in").addEventListener("click", () => zoom(0.5, 0.5));
  document.getElementById("zoom-out").addEventListener("click", () => zoom(0.5, 2));
  document.getElementById("zoom-all").addEventListener("click", () => {
    x0 = first; w = total; apply();
  });
  timeline.addEventListener("wheel", (e) => {
    e.preventDefault();
    zoom(fraction(e), e.deltaY < 0 ? 0.8 : 1.25);
  }, {passive: false});
  let drag = null;
  let moved = false;
  timeline.addEventListener("pointerdown", (e) => {
    drag = {x: e.clientX, x0: x0};
    moved = false;
  });
  window.addEventListener("pointermove", (e) => {
    if (!drag) return;
    const dx = e.clientX - drag.x;
    if (Math.abs(dx) > 3) moved = true;
    if (!moved) return;
    x0 = drag.x0 - dx / Math.max(1, ruler.getBoundingClientRect().width) * w;
    apply();
  });
  window.addEventListener("pointerup", () => { drag = null; });
  timeline.addEventListener("click", (e) => {
    // Only a lane's name folds its group; a track is for marks and panning.
    if (e.target.closest("svg") && e.target.closest("summary")) e.preventDefault();
    if (moved) return;
    const mark = e.target.closest("line.mark");
    if (mark) show(Number(mark.dataset.frame));
    else if (e.target.closest("svg.track"))
      show(Math.min(end - 1, Math.max(first, Math.floor(x0 + fraction(e) * w))));
  });
  document.getElementById("overview").addEventListener("click", (e) => {
    const link = e.target.closest(".goto");
    if (link) show(Number(link.dataset.frame));
  });
  window.addEventListener("resize", apply);
  if (video) {
    // Played, the video moves the cursor; paused or sought, it shows its frame.
    let playing = false;
    const follow = () => {
      if (!playing) return;
      if (videoFrame() !== cursorFrame) setCursor(videoFrame());
      requestAnimationFrame(follow);
    };
    video.addEventListener("play", () => { playing = true; requestAnimationFrame(follow); });
    video.addEventListener("pause", () => { playing = false; show(videoFrame(), true); });
    video.addEventListener("seeked", () => {
      video.dataset.frame = String(videoFrame());
      if (!playing && videoFrame() !== cursorFrame) show(videoFrame(), true);
    });
  }
  if (hover) {
    const place = (e) => {
      hover.style.left = Math.min(e.clientX + 14, window.innerWidth - hover.offsetWidth - 4) + "px";
      hover.style.top = Math.max(4, e.clientY - hover.offsetHeight - 10) + "px";
    };
    timeline.addEventListener("mouseover", (e) => {
      const mark = e.target.closest("line.mark[data-thumb]");
      if (!mark) return;
      const frame = mark.dataset.thumb;
      showThumb(document.getElementById("hover-thumb"), frame);
      document.getElementById("hover-text").textContent = "frame " + frame;
      hover.hidden = false;
      place(e);
    });
    timeline.addEventListener("mousemove", (e) => { if (!hover.hidden) place(e); });
    timeline.addEventListener("mouseout", (e) => {
      if (e.target.closest("line.mark[data-thumb]")) hover.hidden = true;
    });
  }

  // A failed run opens at its first failure; "#frame=N" opens at frame N,
  // "#t=S" at second S of the video (the cursor follows it there).
  const asked = /^#frame=(\d+)$/.exec(location.hash);
  const askedTime = /^#t=(\d+(?:\.\d+)?)$/.exec(location.hash);
  if (video && askedTime) seekVideo(Number(askedTime[1]));
  const opening = asked ? Number(asked[1])
      : askedTime && video ? null
      : body.dataset.firstFailure !== undefined ? Number(body.dataset.firstFailure) : null;
  if (opening !== null && opening >= first && opening < end) {
    w = Math.min(total, Math.max(60, total / 20));
    x0 = opening - w / 2;
    apply();
    show(opening);
  }
  apply();
})();
)js";

}  // namespace app
