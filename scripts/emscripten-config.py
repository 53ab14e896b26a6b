# SPDX-License-Identifier: GPL-2.0-or-later
# Emscripten's settings for the browser build, which the `web` preset names in EM_CONFIG:
# Debian's own settings, and what Debian's Emscripten needs besides to run on these machines.
import os

exec(open('/usr/share/emscripten/.emscripten').read())

# Its tools require Node modules (acorn) that Debian keeps in /usr/share/nodejs, where Node
# does not look by itself. The tools are Node processes started from here, so they inherit it.
os.environ['NODE_PATH'] = os.pathsep.join(
    path for path in ('/usr/share/nodejs', os.environ.get('NODE_PATH')) if path)

# Node 18 and later have a global fetch, which the JavaScript of this Emscripten takes for a
# browser's and tries to load files with; without it, it reads them from the disk as it
# should.
NODE_JS = (NODE_JS if isinstance(NODE_JS, list) else [NODE_JS]) + ['--no-experimental-fetch']
