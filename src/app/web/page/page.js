'use strict';
// The page without reloads: the name is checked as it is typed, with the
// rules and words of the service, and a card is shown without leaving the page.
(() => {
  const maxLength = 100;
  const form = document.getElementById('ask');
  const field = document.getElementById('name');
  const problem = document.getElementById('problem');
  const card = document.getElementById('card');
  const status = document.getElementById('status');
  const picture = document.getElementById('picture');
  const repeat = document.getElementById('repeat');
  const save = document.getElementById('save');
  const bitmap = document.getElementById('bitmap');
  const copy = document.getElementById('copy');
  const greeting = document.body.dataset.greeting || '';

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

  function query(name) { return new URLSearchParams({ name }).toString(); }

  function check() {
    const why = nameProblem(field.value);
    problem.textContent = why || '';
    if (why) field.setAttribute('aria-invalid', 'true');
    else field.removeAttribute('aria-invalid');
    return why;
  }

  function showCard(name) {
    const q = query(name);
    const file = (name === '' ? '_empty' : name.replaceAll(' ', '-'));
    const src = '/card.png?' + q;
    card.hidden = false;
    picture.alt = name + greeting;
    // The same picture again fires no new load event.
    status.textContent = picture.getAttribute('src') === src && picture.complete ? '' : 'painting…';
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

  picture.addEventListener('load', () => {
    if (picture.getAttribute('src')) status.textContent = '';
  });
  picture.addEventListener('error', async () => {
    if (!picture.getAttribute('src')) return;
    // The service says why in words; show them rather than a broken picture.
    try {
      const answer = await fetch(picture.src);
      status.textContent = (await answer.text()).trim() || 'the card could not be painted';
    } catch {
      status.textContent = 'the card could not be fetched';
    }
  });

  field.addEventListener('input', check);

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (check()) {
      field.focus();
      return;
    }
    const name = field.value;
    history.pushState({ name }, '', '/?' + query(name));
    showCard(name);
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
    const link = location.origin + '/?' + query(new URLSearchParams(location.search).get('name') ?? field.value);
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = 'link copied';
    } catch {
      // Without a clipboard (an insecure page, say), show the link to copy by hand.
      status.textContent = link;
    }
  });

  window.addEventListener('popstate', () => {
    const name = new URLSearchParams(location.search).get('name');
    field.value = name ?? '';
    if (name === null || check()) hideCard();
    else showCard(name);
  });

  if (field.value !== '') check();
})();
