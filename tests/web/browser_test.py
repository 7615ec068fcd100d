#!/usr/bin/env python3
"""The browser build in headless Chromium, driven through the DevTools protocol over a pipe (standard library only).

Serves the site on 127.0.0.1, opens it as a phone (portrait, touch), waits for the first frame, turns the phone to
landscape, waits for the world battle, drags with real touch input from the player's base to the nearest neutral base
and waits for the capture, checks that a screenshot is not blank, stores a value, reloads the page and checks that
the value is still there; checks the precompressed files are served with their encodings, that Chromium finds the
page installable, that with the server gone the page reloads to its first frame, and that after a rebuild the next
visit runs the new build whole, the stored campaign kept through all of it; and ends the run through the game's quit
path. In a second browser of its own, as a slow phone (1.6 Mbit/s, 150 ms round trip, the CPU slowed four times), it
times a first visit to its first frame and counts the bytes that frame waited for, holds a tap on the start control
until the late pack is in, then times a repeat visit and an offline reload. Prints what it measured: page load to
the first frame, those three visits, step() time in the battle, and step() time with about 2,000 projectiles in
flight.

    python3 tests/web/browser_test.py build-web/site
"""
import base64
import gzip
import json
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "web"))
import serve  # noqa: E402

# The page opens on the campaign screen "ChooseCountry"; a tap on its start control opens the battle, "MainScene".
# The capture's target is the neutral base nearest to the player's.
BATTLE_SCENE = "MainScene"
CAMPAIGN_SCENE = "ChooseCountry"
# Every press target is at least this many CSS pixels across, however small it is drawn.
TOUCH_TARGET = 48
PORTRAIT = {"width": 412, "height": 732, "deviceScaleFactor": 2.625, "mobile": True}
LANDSCAPE = {**PORTRAIT, "width": 732, "height": 412}
TIMEOUT = 30.0
# The lab's slow phone: 1.6 Mbit/s down, 150 ms round trip, a CPU four times slower than this machine's.
LAB_NETWORK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 0.75e6 / 8}
LAB_CPU_SLOWDOWN = 4
# What a first visit may download before its first frame, whatever the timings: about five seconds at that speed,
# and far below the whole site, so that a late file drawn into the first pack fails here.
FIRST_FRAME_BYTES = 1_000_000
# Battles recorded by the desktop build (entries as the store keeps them, with the field hash each ended on) and the
# desktop's pinned BattleLab hash (seed 7, 900 ticks): the browser build must end on the same fields. Made again with
# `build/flagfall --headless --no-render --autoplay --seed 1 --battles 2` (world) and `--game-mode province --seed 3
# --battles 3` (its third battle), taking the stored "battleReplays" entries, whenever the rules change on purpose.
DESKTOP_BATTLES = pathlib.Path(__file__).with_name("desktop_battles.json")
PINNED_LAB_HASH = "2d6a4e7403d1160b"
# The desktop battles were fought on a 1280 x 720 screen, and a province field is sized to the screen's shape.
DESKTOP_SCREEN = {**LANDSCAPE, "width": 640, "height": 360, "deviceScaleFactor": 2}


class Failure(Exception):
    pass


class Browser:
    """Headless Chromium with one page, spoken to through --remote-debugging-pipe (NUL-separated JSON)."""

    def __init__(self, profile):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise Failure("chromium is not installed (Debian package chromium)")
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def wire():  # Chromium reads commands on fd 3 and writes answers on fd 4
            read_end, write_end = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [exe, "--headless=new", "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
                f"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check", "--mute-audio",
                "--disable-gpu-sandbox", "--autoplay-policy=user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.proc = subprocess.Popen(args, preexec_fn=wire, pass_fds=(3, 4),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next = 0
        self._buffer = b""
        self._replies = {}
        self.events = []
        self.console = []
        self._lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.call(f"{domain}.enable", session=True)

    def _read(self):
        while True:
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                with self._lock:
                    self._lock.notify_all()
                return
            self._buffer += chunk
            *messages, self._buffer = self._buffer.split(b"\0")
            with self._lock:
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        self._replies[message["id"]] = message
                    elif message.get("method") == "Runtime.consoleAPICalled":
                        args = message["params"]["args"]
                        self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
                    else:
                        self.events.append(message)
                self._lock.notify_all()

    def call(self, method, session=False, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._to_child, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        with self._lock:
            while self._next not in self._replies:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise Failure(f"no answer from Chromium to {method}")
                self._lock.wait(0.5)
            reply = self._replies.pop(self._next)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def page(self, method, **params):
        return self.call(method, session=True, **params)

    def eval(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close")
        except Failure:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def wait_for(what, probe, timeout=TIMEOUT, every=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(every)
    raise Failure(f"timed out waiting for {what}")


def game_state(browser):
    text = browser.eval("window.Module && Module._flagfall_state ? Module.ccall('flagfall_state', 'string') : null")
    return json.loads(text) if text else {}


def open_page(browser, base_url, query=""):
    """Navigates (or reloads) and waits for the first frame; returns ms from navigation to the first frame."""
    browser.page("Page.navigate", url=base_url + query)
    return wait_for("the first frame", lambda: browser.eval("window.Module && Module.firstFrameMs"))


def wait_for_scene(browser, name):
    def ready():
        state = game_state(browser)
        return state if state.get("scene") == name and state.get("frames", 0) > 5 else None
    return wait_for(f'scene "{name}"', ready)


def touch_drag(browser, start, end, steps=12):
    """A finger pressed at `start`, moved to `end` and lifted, as real touch events (CSS pixels)."""
    def point(x, y):
        return [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
    browser.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=point(*start))
    time.sleep(0.05)
    for i in range(1, steps + 1):
        t = i / steps
        browser.page("Input.dispatchTouchEvent", type="touchMove",
                     touchPoints=point(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t))
        time.sleep(0.02)
    browser.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def rotate(browser, screen):
    """Turns the phone: the game's screen must follow the viewport at the capped pixel ratio."""
    browser.page("Emulation.setDeviceMetricsOverride", **screen)

    def fitted():
        state = game_state(browser)
        ratio = state.get("pixelRatio", 0)
        return state if (state.get("width"), state.get("height")) == (
            round(screen["width"] * ratio), round(screen["height"] * ratio)) else None
    state = wait_for(f"the screen to follow a {screen['width']}x{screen['height']} viewport", fitted, timeout=5)
    return f"{state['width']}x{state['height']} pixels at ratio {state['pixelRatio']}"


def play_battle(browser):
    """Taps just below the campaign screen's start control (within its 48 CSS px touch target when it is drawn
    smaller), waits for the world battle, presses a finger beside the player's base, outside its disc but within half
    a touch target of its centre, drags it to the nearest neutral base and waits until the player owns it."""
    start = wait_for("the campaign screen's start control",
                     lambda: game_state(browser).get("controls", {}).get("StartGame"), timeout=TIMEOUT)
    below = start["height"] / 2 + max(0.0, (TOUCH_TARGET - start["height"]) / 2 - 1)
    touch_drag(browser, (start["x"], start["y"] + below), (start["x"], start["y"] + below), steps=1)
    wait_for_scene(browser, BATTLE_SCENE)

    def field():  # the bases have their owners once the battle has started, and presses count after "Go!"
        state = game_state(browser)
        started = state.get("startCount", {}).get("started", True)
        return state if started and any(b["owner"] == 1 for b in state["bases"]) and any(
            b["owner"] == 0 for b in state["bases"]) else None
    bases = wait_for("the player's base and a neutral one", field, timeout=10)["bases"]
    player = next(i for i, b in enumerate(bases) if b["owner"] == 1)
    px, py = bases[player]["x"], bases[player]["y"]
    target = min((i for i, b in enumerate(bases) if b["owner"] == 0),
                 key=lambda i: (bases[i]["x"] - px) ** 2 + (bases[i]["y"] - py) ** 2)
    # The finger lands on the far side of the player's base from the target, between its disc and 24 CSS px.
    tx, ty = bases[target]["x"], bases[target]["y"]
    away = ((px - tx) ** 2 + (py - ty) ** 2) ** 0.5 or 1
    beside = min(bases[player]["radius"] + 6, TOUCH_TARGET / 2 - 1)
    press = (px + (px - tx) / away * beside, py + (py - ty) / away * beside)
    touch_drag(browser, press, (tx, ty))
    wait_for("the player's units in flight", lambda: any(
        t["owner"] == 1 and t["inTravel"] > 0 for t in game_state(browser).get("transfers", [])), timeout=5)
    wait_for("the player to capture the neutral base",
             lambda: game_state(browser)["bases"][target]["owner"] == 1, timeout=30)
    return f"base {target} captured ({bases[target]['amount']} units, {away:.0f} CSS px away; " \
           f"pressed {beside:.0f} CSS px from the centre of a disc of radius {bases[player]['radius']:.0f})"


def sound_frames(browser, seconds):
    """The frames of sound the game mixes over `seconds`."""
    before = game_state(browser).get("audioFrames", 0)
    time.sleep(seconds)
    return game_state(browser).get("audioFrames", 0) - before


def check_sound_plays(browser):
    """After the taps of a battle the page's sound runs and the game mixes about as fast as time passes. (Headless
    Chromium lets a page's sound run before any tap, so the wait for the first one cannot be seen here.)"""
    state = browser.eval("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")
    if state != "running":
        raise Failure(f"the page's sound is {state} after the first tap")
    mixed = sound_frames(browser, 1.0)
    if mixed < 20000:
        raise Failure(f"only {mixed} frames of sound mixed in a second after the first tap")
    return f"{mixed} frames mixed in a second"


def png_pixels(data):
    """Decodes an 8-bit RGB or RGBA PNG (what Chromium writes) into rows of bytes and the channel count."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("the screenshot is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour = header[8], header[9]
    if depth != 8 or colour not in (2, 6) or header[12] != 0:
        raise Failure(f"unexpected screenshot format (depth {depth}, colour type {colour})")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def check_screenshot(browser, out):
    data = base64.b64decode(browser.page("Page.captureScreenshot", format="png")["data"])
    out.write_bytes(data)
    width, height, channels, rows = png_pixels(data)
    colours, samples = {}, 0
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            key = row[x * channels:x * channels + 3]
            colours[key] = colours.get(key, 0) + 1
            samples += 1
    commonest = max(colours.values()) / samples
    # A blank or still-loading page is one colour with at most a line of text; a scene covers more.
    if len(colours) < 16 or commonest > 0.99:
        raise Failure(f"the screenshot looks blank: {len(colours)} colours, the commonest covers {commonest:.0%}")
    return len(colours), commonest


def check_storage_survives_reload(browser, base_url, query):
    """Stores a campaign position and a value of its own, reloads the page and reads both back on the campaign
    screen the game opens with."""
    stored_now = {"webTestValue": random.randrange(1, 1 << 30), "currentLevel": random.randrange(1, 20)}
    browser.stored = stored_now
    synced = browser.eval("Module.flagfallSyncs")
    for key, value in stored_now.items():
        if browser.eval(f"Module.ccall('flagfall_set_pref_int', 'number', ['string', 'number'], "
                        f"['{key}', {value}])") != 1:
            raise Failure(f"the store refused {key}")
    wait_for("the data folder to reach IndexedDB", lambda: browser.eval("Module.flagfallSyncs") > synced)
    load_ms = open_page(browser, base_url, query)
    check_stored(browser, "a reload")
    return load_ms


def check_stored(browser, after):
    """The values check_storage_survives_reload stored are read back on the campaign screen."""
    wait_for_scene(browser, CAMPAIGN_SCENE)
    for key, value in browser.stored.items():
        stored = browser.eval(f"Module.ccall('flagfall_pref_int', 'number', ['string'], ['{key}'])")
        if stored != value:
            raise Failure(f"after {after} the store holds {stored} under {key}, not {value}")


def bytes_before(browser, ms):
    """Bytes over the wire (headers included) of the page and of every request it started before `ms` after
    navigation, and their count."""
    entries = browser.eval("""(function () {
        var all = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'));
        return all.map(function (e) { return [e.name, e.transferSize, e.startTime]; });
    })()""")
    before = [e for e in entries if e[2] < ms]
    return sum(e[1] for e in before), len(before)


def check_lab_visits(site, base_url, query):
    """A first visit, a repeat visit and an offline reload on the lab's slow phone, in a browser of their own: the
    first frame comes with at most FIRST_FRAME_BYTES downloaded, the start control holds a tap until the late pack
    is in and then opens the battle, and the later visits come from the service worker's cache. Returns the three
    measurements."""
    profile = tempfile.mkdtemp(prefix="flagfall-chromium-lab-")
    browser = Browser(profile)
    try:
        browser.page("Emulation.setDeviceMetricsOverride", **PORTRAIT)
        browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        browser.page("Network.enable")
        browser.page("Network.emulateNetworkConditions", **LAB_NETWORK)
        browser.page("Emulation.setCPUThrottlingRate", rate=LAB_CPU_SLOWDOWN)
        first_ms = open_page(browser, base_url, query)
        sent, requests = bytes_before(browser, first_ms)
        if sent > FIRST_FRAME_BYTES:
            raise Failure(f"the first frame ({first_ms:.0f} ms) waited for {sent / 1e3:.0f} kB in {requests} "
                          f"requests (at most {FIRST_FRAME_BYTES / 1e3:.0f} kB)")
        late = game_state(browser).get("lateAssets", {})
        if late.get("complete"):
            raise Failure("the late pack was in before the first frame: nothing was left for later")
        # A tap on the start control while the pack comes is kept; the battle opens once it is in, never before.
        start = wait_for("the campaign screen's start control",
                         lambda: game_state(browser).get("controls", {}).get("StartGame"))
        touch_drag(browser, (start["x"], start["y"]), (start["x"], start["y"]), steps=1)

        def progress():
            state = game_state(browser)
            if state.get("scene") != CAMPAIGN_SCENE and not state.get("lateAssets", {}).get("complete"):
                raise Failure(f"scene {state.get('scene')} started before the late pack was in")
            return state if state.get("lateAssets", {}).get("complete") else None
        seen = set()
        deadline = time.monotonic() + 120
        while not progress():
            seen.add(round(game_state(browser).get("lateAssets", {}).get("fraction", 0), 1))
            if time.monotonic() > deadline:
                raise Failure("the late pack did not come in two minutes")
            time.sleep(0.1)
        late_ms = browser.eval("Module.lateMs")
        wait_for_scene(browser, BATTLE_SCENE)
        if len(seen) < 3:
            raise Failure(f"the start control's progress moved through only {sorted(seen)}")
        worker_ready(browser)
        wait_for("the service worker to control a visit", lambda: browser.eval("caches.keys()"), timeout=60)
        repeat_ms = open_page(browser, base_url, query)
        if not browser.eval("!!navigator.serviceWorker.controller"):
            raise Failure("the repeat visit has no service worker")
        repeat_sent, _ = bytes_before(browser, repeat_ms)
        browser.page("Network.emulateNetworkConditions", **{**LAB_NETWORK, "offline": True})
        offline_ms = open_page(browser, base_url, query)
        wait_for("the late pack offline", lambda: browser.eval("Module.lateMs"))
        return (f"first visit: first frame {first_ms:.0f} ms after {sent / 1e3:.0f} kB in {requests} requests, "
                f"late pack in at {late_ms:.0f} ms, a tap held until then; repeat visit: first frame "
                f"{repeat_ms:.0f} ms ({repeat_sent / 1e3:.0f} kB over the network); offline reload: first frame "
                f"{offline_ms:.0f} ms")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def check_precompressed(base_url):
    """Each big file comes as its .br or .gz twin when the browser takes that encoding, with the file's own type."""
    site = base_url.rsplit("/", 1)[0]
    seen = []
    for name, kind in (("index.wasm", "application/wasm"), ("index.js", "text/javascript"),
                       ("index.data", "application/octet-stream")):
        plain = urllib.request.urlopen(urllib.request.Request(f"{site}/{name}", headers={"Accept-Encoding": "identity"}))
        original = plain.read()
        if plain.headers.get("Content-Encoding"):
            raise Failure(f"{name} came encoded to a browser that takes no encoding")
        for encoding in ("br", "gzip"):
            reply = urllib.request.urlopen(urllib.request.Request(f"{site}/{name}",
                                                                  headers={"Accept-Encoding": encoding}))
            body = reply.read()
            if reply.headers.get("Content-Encoding") != encoding or reply.headers.get("Content-Type") != kind:
                raise Failure(f"{name} asked as {encoding}: Content-Encoding {reply.headers.get('Content-Encoding')}, "
                              f"Content-Type {reply.headers.get('Content-Type')}")
            if encoding == "gzip" and gzip.decompress(body) != original:
                raise Failure(f"{name}.gz is not {name}")
            if len(body) >= len(original):
                raise Failure(f"{name} as {encoding} is no smaller")
            seen.append(f"{name} {encoding} {len(body) / 1e6:.2f} MB")
    return ", ".join(seen)


def worker_ready(browser):
    """Waits until the site's service worker is active and has cached the build (its install did that)."""
    return browser.eval("navigator.serviceWorker.ready.then(function (r) { return r.active.state; })")


def check_installable(browser):
    state = worker_ready(browser)
    manifest = browser.page("Page.getAppManifest")
    if manifest.get("errors"):
        raise Failure(f"manifest errors: {manifest['errors']}")
    errors = browser.page("Page.getInstallabilityErrors").get("installabilityErrors", [])
    if errors:
        raise Failure("not installable: " + "; ".join(e.get("errorId", "?") for e in errors))
    return f"no installability errors (service worker {state})"


class Site:
    """The site as the test serves it: a copy it can rebuild, behind a server it can stop and start on one port."""

    def __init__(self, built):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="flagfall-site-")) / "site"
        shutil.copytree(built, self.folder)
        self.server = None
        self.port = 0
        self.start()

    def start(self):
        self.server = serve.make_server(str(self.folder), self.port)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def rebuild(self):
        """A new build: one changed file, made installable again as the build does; returns its name."""
        with open(self.folder / "index.js", "a") as f:
            f.write(f"\n// rebuilt {time.time()}\n")
        subprocess.run([sys.executable, str(ROOT / "tools" / "web" / "offline.py"), str(self.folder),
                        str(ROOT / "packaging" / "flagfall.svg")], check=True, stdout=subprocess.DEVNULL)
        return page_build(self.folder)

    def remove(self):
        shutil.rmtree(self.folder.parent, ignore_errors=True)


def page_build(folder):
    import re
    return re.search(r"var FLAGFALL_BUILD = '([^']*)';", (folder / "index.html").read_text()).group(1)


def check_offline(browser, site, base_url, query):
    """With the server gone, a reload is served by the service worker and reaches the first frame."""
    worker_ready(browser)
    open_page(browser, base_url, query)  # the page the worker controls
    site.stop()
    try:
        load_ms = open_page(browser, base_url, query)
        if not browser.eval("!!navigator.serviceWorker.controller"):
            raise Failure("the offline page has no service worker")
        check_stored(browser, "an offline reload")
    finally:
        site.start()
    return f"first frame {load_ms:.0f} ms after navigation, no server, campaign kept"


def check_update(browser, site, base_url, query):
    """After a rebuild the next visit runs the new build, every file of it, and only its cache is left."""
    old = browser.eval("FLAGFALL_BUILD")
    new = site.rebuild()
    if new == old:
        raise Failure("the rebuild kept the build's name")
    browser.page("Page.navigate", url=base_url + query)
    wait_for("the new build's first frame",
             lambda: browser.eval(f"window.FLAGFALL_BUILD === '{new}' && window.Module && Module.firstFrameMs"),
             timeout=60)
    marker = browser.eval("fetch('index.js').then(function (r) { return r.text(); })").rstrip().rsplit("\n", 1)[-1]
    if not marker.startswith("// rebuilt"):
        raise Failure("the new build's page was served the old build's index.js")
    caches = browser.eval("caches.keys()")
    if caches != [f"flagfall-{new}"]:
        raise Failure(f"caches after the update: {caches}")
    check_stored(browser, "the update")
    return f"build {old} -> {new}, one cache left, campaign kept"


def console_line(browser, needle, timeout):
    return wait_for(f'a log line with "{needle}"', lambda: next((line for line in list(browser.console)
                                                                 if needle in line), None), timeout=timeout)


def check_lab_hash(browser, base_url):
    browser.console.clear()
    open_page(browser, base_url, "?scene=BattleLab&seed=7&ticks=900&print-hash=1")
    line = console_line(browser, "field hash", timeout=120)
    if f"field hash {PINNED_LAB_HASH} after 900 ticks" not in line:
        raise Failure(f"BattleLab seed 7 ended on '{line}', the desktop build on {PINNED_LAB_HASH}")
    return f"{PINNED_LAB_HASH} after 900 ticks, as on the desktop"


def check_desktop_replays(browser, base_url, query):
    battles = json.loads(DESKTOP_BATTLES.read_text())
    browser.page("Emulation.setDeviceMetricsOverride", **DESKTOP_SCREEN)
    open_page(browser, base_url, query)
    for entry in battles:
        text = json.dumps(json.dumps(entry, separators=(",", ":")))
        if browser.eval(f"Module.ccall('flagfall_add_replay', 'number', ['string'], [{text}])") != 1:
            raise Failure("a desktop battle could not be stored")
    time.sleep(1)  # the data folder is copied to IndexedDB at the end of the frame that wrote it
    ended = []
    for n, entry in enumerate(reversed(battles), start=1):  # 1 is the one added last
        browser.console.clear()
        open_page(browser, base_url, f"?replay={n}&replay-speed=4")
        line = console_line(browser, "replay of", timeout=180)
        if f"field hash {entry['hash']}" not in line or "as the battle ended" not in line:
            raise Failure(f"desktop battle {n} replayed to '{line}', the desktop build ended on {entry['hash']}")
        ended.append(entry["hash"])
    browser.page("Emulation.setDeviceMetricsOverride", **LANDSCAPE)
    return f"{len(ended)} battles end on the desktop's hashes ({', '.join(ended)})"


def check_quit(browser):
    """The game's quit path: the frame callback stops, finish() runs and the data folder is copied once more."""
    synced = browser.eval("Module.flagfallSyncs")
    browser.eval("Module._flagfall_quit()")
    code = wait_for("the run to end", lambda: browser.eval("Module.exitCode === undefined ? null : 'code ' + "
                                                            "Module.exitCode"), timeout=10)
    if code != "code 0":
        raise Failure(f"the run ended with {code}")
    wait_for("the last copy to IndexedDB", lambda: browser.eval("Module.flagfallSyncs") > synced)
    if not any("flagfall stopping" in line for line in browser.console):
        raise Failure("the log has no closing line")
    return "ended with code 0, data copied"


def step_times(browser, seconds=4.0):
    samples, last_frame = [], -1
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        state = game_state(browser)
        if state.get("frames", 0) != last_frame:
            last_frame = state["frames"]
            samples.append(state["stepMs"])
        time.sleep(0.01)
    return samples


def main():
    site = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/site").resolve()
    if not (site / "index.html").is_file():
        print(f"flagfall web test: no site in {site}; run ./flagfall web", file=sys.stderr)
        return 2
    out = site.parent / "test"
    out.mkdir(exist_ok=True)
    served = Site(site)
    base_url = f"http://127.0.0.1:{served.port}/index.html"
    profile = tempfile.mkdtemp(prefix="flagfall-chromium-")
    results, failed = [], 0
    browser = None
    try:
        browser = Browser(profile)
        browser.page("Emulation.setDeviceMetricsOverride", **PORTRAIT)
        browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        query = "?seed=7"
        checks = [
            ("first frame", lambda: f"{open_page(browser, base_url, query):.0f} ms after navigation"),
            ("a slow phone's visits (1.6 Mbit/s, 150 ms, CPU / 4)",
             lambda: check_lab_visits(served, base_url, query)),
            ("canvas fills a portrait screen", lambda: rotate(browser, PORTRAIT)),
            ("canvas follows a turn to landscape", lambda: rotate(browser, LANDSCAPE)),
            ("a touch drag captures a base", lambda: play_battle(browser)),
            ("sound plays after the first tap", lambda: check_sound_plays(browser)),
            ("screenshot is not blank", lambda: "%d colours, commonest %.0f%%" % (
                lambda r: (r[0], r[1] * 100))(check_screenshot(browser, out / "screenshot.png"))),
            ("stored value survives a reload",
             lambda: f"kept; reload to first frame {check_storage_survives_reload(browser, base_url, query):.0f} ms"),
            ("precompressed files are served", lambda: check_precompressed(base_url)),
            ("installable", lambda: check_installable(browser)),
            ("offline reload", lambda: check_offline(browser, served, base_url, query)),
            ("a rebuild runs on the next visit", lambda: check_update(browser, served, base_url, query)),
            ("the pinned BattleLab hash", lambda: check_lab_hash(browser, base_url)),
            ("desktop battles replay to their hashes", lambda: check_desktop_replays(browser, base_url, query)),
        ]
        for name, check in checks:
            try:
                results.append((name, True, check()))
            except Failure as e:
                results.append((name, False, str(e)))
                failed += 1
                break
        if not failed:
            steps = step_times(browser)
            ratio = game_state(browser).get("pixelRatio")
            print(f"flagfall web test: step() in {BATTLE_SCENE}: median {statistics.median(steps):.2f} ms, "
                  f"max {max(steps):.2f} ms over {len(steps)} frames (pixel ratio {ratio})")
            if browser.eval("Module.ccall('flagfall_has_scene', 'number', ['string'], ['BattleLoad'])"):
                open_page(browser, base_url, "?scene=BattleLoad&seed=7")
                wait_for_scene(browser, "BattleLoad")
                time.sleep(5)  # until the lanes are full
                steps = step_times(browser)
                flying = game_state(browser).get("projectiles")
                print(f"flagfall web test: step() with {flying} projectiles in flight: median "
                      f"{statistics.median(steps):.2f} ms, max {max(steps):.2f} ms over {len(steps)} frames")
            try:
                results.append(("quitting ends the run", True, check_quit(browser)))
            except Failure as e:
                results.append(("quitting ends the run", False, str(e)))
                failed += 1
    except Failure as e:
        results.append(("browser", False, str(e)))
        failed += 1
    finally:
        if browser:
            if failed:
                (out / "console.log").write_text("\n".join(browser.console) + "\n")
                print(f"flagfall web test: the page's log is in {out / 'console.log'}", file=sys.stderr)
            browser.close()
        served.stop()
        served.remove()
        shutil.rmtree(profile, ignore_errors=True)
    for name, ok, detail in results:
        print(f"{'PASS' if ok else 'FAIL'}  {name}: {detail}")
    print(f"web: {len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
