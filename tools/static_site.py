"""A static web server of one folder on 127.0.0.1, as any static host serves
the browser build: the files with their types, and no other headers. Shared
by tools/web-serve and the browser tests."""

import functools
import http.server


class Files(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly as it downloads only when it comes as
    # such; the data is plain bytes.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def server(folder, port=0, handler=Files):
    """A server of `folder` on 127.0.0.1, not yet serving; port 0 takes a
    free one."""
    return http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                           functools.partial(handler, directory=str(folder)))
