'use strict';
// The page without reloads: the name is checked as it is typed, with the
// rules and words of the service, and a card is shown without leaving the page.
(() => {
  const maxLength = 100;
  const maxGreeting = 200;
  const form = document.getElementById('ask');
  const field = document.getElementById('name');
  const problem = document.getElementById('problem');
  const greetingField = document.getElementById('greeting');
  const greetingProblemText = document.getElementById('greeting-problem');
  const card = document.getElementById('card');
  const status = document.getElementById('status');
  const picture = document.getElementById('picture');
  const repeat = document.getElementById('repeat');
  const save = document.getElementById('save');
  const bitmap = document.getElementById('bitmap');
  const copy = document.getElementById('copy');
  const defaultGreeting = document.body.dataset.greeting || '';
  const paintingMs = Number(document.body.dataset.paintingMs) || 0;
  let finishing = null;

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

  // The same for a greeting: one line of at most maxGreeting characters.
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

  function check() { return mark(field, problem, nameProblem(field.value)); }
  function checkGreeting() { return mark(greetingField, greetingProblemText, greetingProblem(greetingField.value)); }

  function showCard(name, greeting) {
    const q = query(name, greeting);
    const file = (name === '' ? '_empty' : name.replaceAll(' ', '-'));
    // The painting as it happens, from the top; saving gives the finished card.
    const src = '/card.webp?' + q;
    card.hidden = false;
    picture.alt = name + ', ' + (greeting || defaultGreeting);
    status.textContent = 'painting…';
    retries = 0;
    // Set again, the same painting plays again from its start.
    picture.removeAttribute('src');
    picture.src = src;
    save.href = '/card.png?' + q;
    save.download = file + '.png';
    bitmap.href = '/card.bmp?' + q;
    bitmap.download = file + '.bmp';
  }

  function hideCard() {
    card.hidden = true;
    picture.removeAttribute('src');
    status.textContent = '';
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
    if (picture.getAttribute('src')) status.textContent = '';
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

  field.addEventListener('input', check);
  greetingField.addEventListener('input', checkGreeting);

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
    showCard(name, greeting);
  });

  repeat.addEventListener('click', (event) => {
    event.preventDefault();
    history.pushState({ name: null }, '', '/');
    field.value = '';
    check();
    hideCard();
    field.focus();
  });

  copy.hidden = false;
  copy.addEventListener('click', async () => {
    const link = location.href;
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = 'link copied';
    } catch {
      // Without a clipboard (an insecure page, say), show the link to copy by hand.
      status.textContent = link;
    }
  });

  window.addEventListener('popstate', () => {
    const params = new URLSearchParams(location.search);
    const name = params.get('name');
    field.value = name ?? '';
    greetingField.value = params.get('greeting') ?? '';
    if (name === null || check() || checkGreeting()) hideCard();
    else showCard(name, greetingField.value);
  });

  if (field.value !== '') check();
  if (greetingField.value !== '') checkGreeting();
  // The picture of a shared link may have failed before this script ran.
  if (picture.complete && picture.getAttribute('src') && picture.naturalWidth === 0) pictureFailed();
  else if (picture.complete) finishAfterPainting();
})();
