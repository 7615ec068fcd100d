'use strict';
// Offline play: the service worker keeps one build of the site, whole. Its file list and their SHA-256 hashes are
// written in by the build, so this script changes with every build; the browser then installs the new worker, which
// fetches every file afresh and checks it against its hash before the build's cache counts as complete. A cache
// therefore never holds files of two builds, and pages are served only from the cache of the active worker's build.
// A new worker waits until the page asks it to take over (before the game starts), then drops older caches.
const BUILD = '@FLAGFALL_BUILD@';
const FILES = @FLAGFALL_FILES@;
const PREFIX = 'flagfall-';
const CACHE = PREFIX + BUILD;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

function address(path) {
  return new URL(path, self.registration.scope).href;
}

async function fetchChecked(path, hash) {
  // Revalidated, not re-downloaded, when the page has just fetched the same file.
  const response = await fetch(new Request(address(path), { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== hash) throw new Error(`${path} is not of build ${BUILD}`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const fetched = await Promise.all(Object.entries(FILES).map(async ([path, hash]) => [path, await fetchChecked(path, hash)]));
    await caches.delete(CACHE); // what an interrupted install of this build left
    const cache = await caches.open(CACHE);
    await Promise.all(fetched.map(([path, response]) => cache.put(address(path), response)));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // Options ride on the address (index.html?scene=...): the file is the same.
  const path = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!Object.hasOwn(FILES, path)) return;
  event.respondWith((async () => {
    const hit = await (await caches.open(CACHE)).match(address(path));
    return hit || fetch(request);
  })());
});
