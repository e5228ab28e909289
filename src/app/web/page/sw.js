'use strict';
// Keeps the page, its script and styles, the module that paints cards and
// the icons, so that a page opened once paints new names without the
// service. Everything but the page is named by its content and never
// changes; the page is asked for first and taken from here when the
// service cannot be reached. Cards and what else the service makes are
// left to the network.
const keep = 'greetcard-{{version}}';
const files = [
/*{{files}}*/];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(keep).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('greetcard-') && n !== keep).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return;
  if (request.mode === 'navigate' && url.pathname === '/') {
    // Any name's page is the page: its script paints the name in the address.
    event.respondWith(fetch(request).catch(() => caches.match('/', { cacheName: keep })));
    return;
  }
  if (files.includes(url.pathname))
    event.respondWith(caches.match(url.pathname, { cacheName: keep }).then((hit) => hit || fetch(request)));
});
