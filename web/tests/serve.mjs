// Serves a folder on 127.0.0.1, on a free port, as a plain static server
// would: the tests and the benchmark load the site through it.
//   headers   sent with every answer (a Content-Security-Policy, say)
//   files     paths answered otherwise: a Buffer in place of the file, or
//             null for a 404
//   port      a port of one's choosing (the same origin again)
//   log       an array that gets the path of each request
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

export async function serve(dir, { headers = {}, files = {}, port = 0, log = [] } = {}) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    log.push(path);
    try {
      const body = path in files ? files[path] : await readFile(join(dir, path.endsWith('/') ? path + 'index.html' : path));
      if (body === null)
        throw new Error('not found');
      res.writeHead(200, { ...headers, 'Content-Type': types[extname(path) || '.html'] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404, headers);
      res.end();
    }
  });
  await new Promise(resolve => server.listen(port, '127.0.0.1', resolve));
  server.unref();  // a test that failed before closing it must not keep its suite from ending
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => { server.close(); server.closeAllConnections(); },
  };
}
