'use strict';
// The page without reloads: the name is checked as it is typed, with the
// rules and words of the service, and the card is painted in the page by
// the module (the same core as the service's, in WebAssembly), row by row at
// the pace of the painting the service would send. Without WebAssembly the
// page shows the service's cards instead, as it does without script.
(() => {
  const maxLength = 100;
  const maxGreeting = 200;
  const width = 700;
  const height = 525;
  const $ = (id) => document.getElementById(id);
  const form = $('ask');
  const field = $('name');
  const problem = $('problem');
  const suggestion = $('suggestion');
  const lowercase = $('lowercase');
  const greetingField = $('greeting');
  const greetingProblemText = $('greeting-problem');
  const card = $('card');
  const status = $('status');
  const canvas = $('canvas');
  const picture = $('picture');
  const repeat = $('repeat');
  const save = $('save');
  const bitmap = $('bitmap');
  const share = $('share');
  const told = $('told');
  const data = document.body.dataset;
  const defaultGreeting = data.greeting || '';
  const paintingMs = Number(data.paintingMs) || 0;
  const example = data.example || '';
  let finishing = null;
  // An empty page shows the example's card, and says so.
  const exampleText = `an example: the card for "${example}"`;
  let exampleShown = false;

  function describe(c) {
    const code = c.codePointAt(0);
    if (code >= 0x20 && code < 0x7f) return `'${c}'`;
    return 'U+' + code.toString(16).toUpperCase().padStart(4, '0');
  }

  // The service's own sentence for a name it refuses, or null.
  function nameProblem(name) {
    const chars = Array.from(name);
    if (chars.length > maxLength)
      return `bad name: the name has ${chars.length} characters; at most ${maxLength} are allowed`;
    for (let p = 0; p < chars.length; ++p) {
      const c = chars[p];
      if (c === ' ' || (c >= 'a' && c <= 'z')) continue;
      return `bad name: the name has ${describe(c)} at position ${p + 1}; only lowercase letters a-z and spaces are allowed`;
    }
    return null;
  }

  // The same for a greeting: one line of at most maxGreeting characters
  // (whether it fits on the card, the module tells: checkFit).
  function greetingProblem(text) {
    const tooLong = `bad greeting: the greeting has more than ${maxGreeting} characters`;
    if (new TextEncoder().encode(text).length > 4 * maxGreeting) return tooLong;
    const chars = Array.from(text);
    for (let p = 0; p < chars.length; ++p) {
      const code = chars[p].codePointAt(0);
      if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || code === 0x2028 || code === 0x2029)
        return `bad greeting: the greeting has a control character (${describe(chars[p])}) at position ${p + 1}; it must be one line of text`;
    }
    return chars.length > maxGreeting ? tooLong : null;
  }

  // An empty greeting field means the usual wish, as the page's form says.
  function query(name, greeting) {
    const q = new URLSearchParams({ name });
    if (greeting) q.set('greeting', greeting);
    return q.toString();
  }

  function mark(input, output, why) {
    output.textContent = why || '';
    if (why) input.setAttribute('aria-invalid', 'true');
    else input.removeAttribute('aria-invalid');
    return why;
  }

  // Capitals are the mistake made most: the lowercase name is offered,
  // while the name's rules stay as they are.
  function offerLowercase(why) {
    const lower = field.value.toLowerCase();
    const offer = why && lower !== field.value && !nameProblem(lower);
    suggestion.hidden = !offer;
    if (offer) lowercase.textContent = `use "${lower}"`;
  }

  function check() {
    const why = mark(field, problem, nameProblem(field.value));
    offerLowercase(why);
    return why;
  }
  function checkGreeting() {
    const why = mark(greetingField, greetingProblemText, greetingProblem(greetingField.value));
    if (!why && greetingField.value !== '') checkFit(greetingField.value);
    return why;
  }

  // --- the painter ------------------------------------------------------
  // The module runs in a worker (painter.js), so that the page answers while
  // a card is painted; every answer comes back with the id of its question.
  let painter = null;
  let asked = 0;
  const waiting = new Map();
  const filesWaiting = new Map();
  function ask(question) {
    const id = ++asked;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      painter.postMessage({ id, ...question });
    });
  }
  // The painter once its module is loaded, or null without WebAssembly,
  // workers or the module.
  const painterReady = (() => {
    if (!data.module || !data.painter || typeof WebAssembly !== 'object' || typeof Worker !== 'function')
      return Promise.resolve(null);
    try {
      painter = new Worker(data.painter);
    } catch {
      return Promise.resolve(null);
    }
    painter.onmessage = (event) => {
      const answer = event.data;
      if (answer.files) {
        const resolve = filesWaiting.get(answer.id);
        filesWaiting.delete(answer.id);
        if (resolve) resolve(answer.files);
        return;
      }
      const resolve = waiting.get(answer.id);
      waiting.delete(answer.id);
      if (resolve) resolve(answer);
    };
    painter.onerror = () => { for (const resolve of waiting.values()) resolve({ loaded: false, why: 'the painter stopped' }); };
    return ask({ load: { module: data.module, wasm: data.wasm } }).then((a) => (a.loaded ? painter : null));
  })();
  let module = false;  // whether the painter has its module
  painterReady.then((p) => { module = p !== null; });

  // Whether the greeting fits on the card, by the module's measure; told
  // under the field if the field still holds it.
  function checkFit(text) {
    if (!module) return;
    ask({ greeting: text }).then((answer) => {
      if (greetingField.value === text && !greetingProblem(text)) mark(greetingField, greetingProblemText, answer.why || null);
    });
  }

  // Paints a card: the rows the module hands on, each with the moment it is
  // due, and the card's files (a promise: they are made after). Throws the
  // module's reason when there is no card.
  async function paintRows(name, greeting, settings, paced) {
    const id = asked + 1;
    const files = new Promise((resolve) => filesWaiting.set(id, resolve));
    const answer = await ask({ paint: [name, greeting, settings || '', paced] });
    if (answer.why) {
      filesWaiting.delete(id);
      throw new Error(answer.why);
    }
    return { ...answer, files };
  }

  const pen = canvas.getContext('2d');
  function draw(frame) {
    const pixels = new Uint8ClampedArray(frame.rgba.buffer, frame.rgba.byteOffset, frame.rgba.length);
    pen.putImageData(new ImageData(pixels, width, frame.rows), 0, frame.top);
  }

  // Shows the frames at their moments; finish() shows the rest at once.
  let playing = null;
  function play(frames, done) {
    if (playing) playing.stop();
    pen.fillStyle = '#000';
    pen.fillRect(0, 0, width, height);
    const start = performance.now();
    let next = 0;
    let frame = 0;
    const show = (all) => {
      const now = performance.now() - start;
      while (next < frames.length && (all || frames[next].ms <= now)) draw(frames[next++]);
      if (next < frames.length) {
        frame = requestAnimationFrame(() => show(false));
        return;
      }
      playing = null;
      done();
    };
    playing = {
      stop() { cancelAnimationFrame(frame); playing = null; },
      finish() { cancelAnimationFrame(frame); show(true); },
    };
    show(false);
  }
  canvas.addEventListener('click', () => playing && playing.finish());

  // --- the card -------------------------------------------------------------
  let shownCard = null;  // { name, greeting, file } of the card in the page
  function fileStem(name) { return name === '' ? '_empty' : name.replaceAll(' ', '-'); }

  function setLinks(name, greeting) {
    const q = query(name, greeting);
    save.href = '/card.png?' + q;
    save.download = fileStem(name) + '.png';
    bitmap.href = '/card.bmp?' + q;
    bitmap.download = fileStem(name) + '.bmp';
  }

  // Paints the card in the canvas; paced as the painting goes, or at once.
  // Resolves with the module's own time, once the card is shown whole.
  let painting = 0;
  async function paintCard(name, greeting, settings, paced) {
    const mine = ++painting;
    told.textContent = '';
    status.textContent = 'painting…';
    card.dataset.painted = 'no';
    shownCard = null;
    let answer;
    try {
      answer = await paintRows(name, greeting, settings, paced);
    } catch (e) {
      if (mine === painting) {
        status.textContent = e.message;
        if (e.message.startsWith('bad greeting')) mark(greetingField, greetingProblemText, e.message);
      }
      throw e;
    }
    if (mine !== painting) return answer.ms;
    const shown = { name, greeting, files: null };
    shownCard = shown;
    canvas.hidden = false;
    picture.hidden = true;
    await new Promise((resolve) => play(answer.frames, resolve));
    shown.files = await answer.files;
    if (mine !== painting) return answer.ms;
    status.textContent = exampleShown ? exampleText : '';
    card.dataset.painted = 'yes';
    return answer.ms;
  }

  async function showCard(name, greeting, paced = true) {
    exampleShown = false;
    const description = name + ', ' + (greeting || defaultGreeting);
    card.hidden = false;
    canvas.setAttribute('aria-label', description);
    picture.alt = description;
    setLinks(name, greeting);
    if (await painterReady) return paintCard(name, greeting === '' ? null : greeting, '', paced);
    showServiceCard(query(name, greeting));
  }

  function hideCard() {
    if (playing) playing.stop();
    card.hidden = true;
    picture.removeAttribute('src');
    status.textContent = '';
    shownCard = null;
  }

  // Without the module: the service's painting as it happens, from the
  // top, then the finished card in its place.
  function showServiceCard(q) {
    canvas.hidden = true;
    picture.hidden = false;
    status.textContent = 'painting…';
    retries = 0;
    // Set again, the same painting plays again from its start.
    picture.removeAttribute('src');
    picture.src = '/card.webp?' + q;
  }

  // Once the painting has played, the finished card takes its place: the
  // same picture as its last frame, and the one that is saved and copied.
  function finishAfterPainting() {
    const src = picture.getAttribute('src') || '';
    if (!src.startsWith('/card.webp?')) return;
    clearTimeout(finishing);
    finishing = setTimeout(() => {
      if (picture.getAttribute('src') === src) picture.src = '/card.png?' + src.slice('/card.webp?'.length);
    }, paintingMs + 250);
  }

  picture.addEventListener('load', () => {
    if (picture.getAttribute('src')) status.textContent = exampleShown ? exampleText : '';
    finishAfterPainting();
  });
  // A busy service (503) is asked again after its Retry-After, a few times,
  // while the page says the card is queued; any other failure is told in
  // the service's own words rather than as a broken picture.
  const maxRetries = 5;
  let retries = 0;
  let retrying;
  async function pictureFailed() {
    const src = picture.getAttribute('src');
    if (!src) return;
    try {
      const answer = await fetch(src, { cache: 'no-store' });
      if (answer.ok) {  // busy a moment ago, free now
        picture.removeAttribute('src');
        picture.src = src;
        return;
      }
      if (answer.status === 503 && retries < maxRetries) {
        ++retries;
        const after = Math.min(30, Math.max(1, parseInt(answer.headers.get('Retry-After'), 10) || 1));
        status.textContent = 'queued: asking again in ' + after + ' s';
        clearTimeout(retrying);
        retrying = setTimeout(() => {
          if (picture.getAttribute('src') !== src) return;
          status.textContent = 'painting…';
          picture.removeAttribute('src');
          picture.src = src;
        }, after * 1000);
        return;
      }
      status.textContent = (await answer.text()).trim() || 'the card could not be painted';
    } catch {
      status.textContent = 'the card could not be fetched';
    }
  }
  picture.addEventListener('error', pictureFailed);
  picture.addEventListener('load', () => { retries = 0; });

  // --- saving and sharing ----------------------------------------------------
  // With the module the files are made here, by the core's own encoders:
  // the same bytes as the service's, without asking it.
  function download(bytes, file, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = file;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
  for (const [button, format, type] of [[save, 'png', 'image/png'], [bitmap, 'bmp', 'image/bmp']]) {
    button.addEventListener('click', (event) => {
      if (!shownCard || !shownCard.files || card.dataset.painted !== 'yes') return;
      event.preventDefault();
      download(shownCard.files[format], fileStem(shownCard.name) + '.' + format, type);
    });
  }

  // On a phone, the system's share sheet with the card's picture; else the
  // link, copied.
  share.hidden = false;
  share.addEventListener('click', async () => {
    const link = location.href;
    told.textContent = '';
    if (navigator.share && shownCard && shownCard.files && card.dataset.painted === 'yes') {
      const file = new File([shownCard.files.png], fileStem(shownCard.name) + '.png', { type: 'image/png' });
      if (navigator.canShare && navigator.canShare({ files: [file] })) {
        try {
          await navigator.share({ files: [file], title: document.title, url: link });
          return;
        } catch (e) {
          if (e.name === 'AbortError') return;
        }
      }
    }
    try {
      await navigator.clipboard.writeText(link);
      told.textContent = 'link copied';
    } catch {
      // Without a clipboard (an insecure page, say), the link to copy by hand.
      told.textContent = link;
    }
  });

  // --- the form ----------------------------------------------------------------
  field.addEventListener('input', check);
  greetingField.addEventListener('input', checkGreeting);
  lowercase.addEventListener('click', () => {
    field.value = field.value.toLowerCase();
    check();
    field.focus();
  });

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (check()) {
      field.focus();
      return;
    }
    if (checkGreeting()) {
      greetingField.focus();
      return;
    }
    const name = field.value;
    const greeting = greetingField.value;
    history.pushState({ name }, '', '/?' + query(name, greeting));
    showCard(name, greeting).catch(() => {});
  });

  // "new name": the form emptied for another name, the example card shown.
  repeat.addEventListener('click', (event) => {
    event.preventDefault();
    history.pushState({ name: null }, '', '/');
    field.value = '';
    greetingField.value = '';
    check();
    checkGreeting();
    showExample();
    field.focus();
  });

  function showExample() {
    exampleShown = true;
    painterReady.then((p) => {
      if (!p) {
        card.hidden = false;
        canvas.hidden = true;
        picture.hidden = false;
        picture.src = '/card.png?' + query(example, '');
        status.textContent = exampleText;
        return;
      }
      card.hidden = false;
      setLinks(example, '');
      canvas.setAttribute('aria-label', example + ', ' + defaultGreeting);
      paintCard(example, null, '', false).catch(() => {});
    });
  }

  // The page as its address says: a shared link's card, or the example.
  function fromAddress() {
    const params = new URLSearchParams(location.search);
    const name = params.get('name');
    field.value = name ?? '';
    greetingField.value = params.get('greeting') ?? '';
    if (name === null) {
      check();
      showExample();
    } else if (check() || checkGreeting()) {
      hideCard();
    } else {
      showCard(name, greetingField.value).catch(() => {});
    }
  }
  window.addEventListener('popstate', fromAddress);

  // For scripts driving the page (and its tests): a card with parameters
  // set by hand ("tip1=2 tip2=3"), painted at once.
  window.greetcard = {
    ready: painterReady.then((p) => p !== null),
    // Resolves with the module's own time, in ms.
    paint: (name, greeting, settings) => painterReady.then(() => {
      exampleShown = false;
      return paintCard(name, greeting, settings, false);
    }),
    // What the page's painter fetched: [address, bytes transferred].
    fetched: () => painterReady.then((p) => (p ? ask({ fetched: true }).then((a) => a.fetched) : [])),
  };

  fromAddress();
  // Keeps the page and the module for painting without the service.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('/sw.js').catch(() => {});
  painterReady.then(() => { if (greetingField.value !== '') checkGreeting(); });
})();
