// A static file server for the site folder on a free loopback port, for the browser tests. It
// serves files under the folder only, and records every path asked for.
import {createServer} from "node:http"
import {readFile, stat} from "node:fs/promises"
import {extname, join, resolve, sep} from "node:path"

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".wasm": "application/wasm",
    ".txt": "text/plain; charset=utf-8",
    ".png": "image/png",
    ".json": "application/json",
}

export async function serveSite(folder) {
    const root = resolve(folder)
    const requested = []
    const server = createServer(async (request, response) => {
        requested.push(request.url)
        const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname)
        const file = resolve(join(root, path.endsWith("/") ? path + "index.html" : path))
        const inside = file === root || file.startsWith(root + sep)
        const found = inside && (request.method === "GET" || request.method === "HEAD") &&
            (await stat(file).then((info) => info.isFile(), () => false))
        if (!found) {
            response.writeHead(404, {"content-type": "text/plain"})
            response.end("not found\n")
            return
        }
        const body = await readFile(file)
        response.writeHead(200, {
            "content-type": TYPES[extname(file)] || "application/octet-stream",
            "content-length": body.length,
            "cache-control": "no-store",
        })
        response.end(request.method === "HEAD" ? undefined : body)
    })
    await new Promise((done) => server.listen(0, "127.0.0.1", done))
    const {port} = server.address()
    return {
        origin: `http://127.0.0.1:${port}`,
        requested,
        close: () => new Promise((done) => {
            server.closeAllConnections()
            server.close(done)
        }),
    }
}
