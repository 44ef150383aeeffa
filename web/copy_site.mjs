// Copies the page into a site folder: web/site/ as it is, and the parts of the npm packages the
// page loads, each with its licence, under vendor/. Usage: node web/copy_site.mjs SITE_DIR
// (after `npm ci` in web/); the module solver.js and solver.wasm are built into the same folder.
import {cpSync, existsSync, mkdirSync} from "node:fs"
import {dirname, join} from "node:path"
import {fileURLToPath} from "node:url"

const web = dirname(fileURLToPath(import.meta.url))
const site = process.argv[2]
if (!site) {
    console.error("usage: node copy_site.mjs SITE_DIR")
    process.exit(2)
}
const board = join(web, "node_modules", "cm-chessboard")
if (!existsSync(board)) {
    console.error(`${board} is missing: run npm ci in ${web}`)
    process.exit(1)
}
mkdirSync(site, {recursive: true})
cpSync(join(web, "site"), site, {recursive: true})
// The pieces' licence is the comment at the top of standard.svg itself.
const vendored = ["LICENSE", "src", "assets/chessboard.css", "assets/pieces/standard.svg"]
for (const path of vendored) {
    cpSync(join(board, path), join(site, "vendor", "cm-chessboard", path), {recursive: true})
}
