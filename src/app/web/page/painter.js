'use strict';
// Paints cards off the page's thread, so that the page answers while a card
// is made: the module runs here, and hands the page the rows it paints (each
// with the moment it is due), then the card's files, made by the core's own
// encoders.
let module = null;
let rows = [];

function fileBytes(format) {
  const size = module.ccall('gc_encode', 'number', ['number'], [format]);
  const at = module.ccall('gc_bytes', 'number', [], []);
  return module.HEAPU8.slice(at, at + size);
}

self.onmessage = async (event) => {
  const ask = event.data;
  if (ask.load) {
    try {
      importScripts(ask.load.module);
      module = await GreetcardModule({
        locateFile: () => ask.load.wasm,
        onRows: (ms, top, count, rgba) => { if (count > 0) rows.push({ ms, top, rows: count, rgba }); },
      });
      postMessage({ id: ask.id, loaded: true });
    } catch {
      postMessage({ id: ask.id, loaded: false });
    }
    return;
  }
  if (ask.paint) {
    const [name, greeting, settings, paced] = ask.paint;
    rows = [];
    const start = performance.now();
    const why = module.ccall('gc_paint', 'string', ['string', 'number', 'string', 'string', 'number'],
                             [name, greeting === null ? 0 : 1, greeting ?? '', settings || '', paced ? 1 : 0]);
    const ms = performance.now() - start;
    const frames = rows;
    rows = [];
    postMessage({ id: ask.id, why, frames, ms }, frames.map((f) => f.rgba.buffer));
    if (!why) {
      const png = fileBytes(0);
      const bmp = fileBytes(1);
      postMessage({ id: ask.id, files: { png, bmp } }, [png.buffer, bmp.buffer]);
    }
    return;
  }
  // What this worker fetched (the module), for measuring what a visit costs.
  if (ask.fetched) {
    postMessage({ id: ask.id, fetched: performance.getEntriesByType('resource').map((e) => [e.name, e.transferSize]) });
    return;
  }
  if (ask.greeting !== undefined)
    postMessage({ id: ask.id, why: module.ccall('gc_greeting_problem', 'string', ['string'], [ask.greeting]) });
};
