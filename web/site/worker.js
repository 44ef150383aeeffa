// The solver's Web Worker: the library's module answers one request at a time, so that the page
// never waits on a solve. Each request is {id, op, ...}; each answer {id, result} or, for a
// collection being solved, {id, progress} messages before it.

import {LineIndex, readLines} from "./collection.js"
import createSolver from "./solver.js"

const modulePromise = createSolver()

// A collection opened for stepping through: its file and the index of its lines.
let opened = null

// How often a collection being solved reports its progress, in milliseconds.
const PROGRESS_INTERVAL = 100

// The library's longest line of a collection (MaxFenLineLength): dvojtazka-solve reports a
// longer one and reads no further, and so does a collection solved here.
const MAX_LINE_BYTES = 1 << 20

function binaryString(bytes) {
    let text = ""
    for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000))
    }
    return text
}

// The first line from `number` on, going in `step`'s direction, that is a position or an error
// (not one that dvojtazka-solve skips), read with parseLine.
async function findPosition(solver, number, step) {
    const lines = step > 0 ? opened.index.linesFrom(number) : opened.index.linesBackFrom(number)
    for await (const line of lines) {
        const parsed = JSON.parse(solver.parseLine(line.text))
        if (!parsed.skip) return {number: line.number, parsed}
    }
    return null
}

async function solveCollection(solver, id, file, options) {
    const index = opened && opened.file === file ? opened.index : await LineIndex.build(file)
    const parts = []
    const counts = {}
    let last = performance.now()
    for await (const {number, text, bytes} of readLines(file)) {
        const answer = JSON.parse(solver.solve(text, `${file.name}:${number}`, options))
        if (answer.skip) continue
        parts.push(answer.json + "\n")
        const key = answer.ok ? JSON.parse(answer.json).status : "error"
        counts[key] = (counts[key] || 0) + 1
        if (bytes > MAX_LINE_BYTES) break
        const now = performance.now()
        if (now - last >= PROGRESS_INTERVAL) {
            last = now
            postMessage({id, progress: {done: number, total: index.lineCount, counts}})
        }
    }
    return {ok: true, jsonl: new Blob(parts, {type: "application/jsonl"}), counts, total: index.lineCount}
}

async function answer(request) {
    const solver = await modulePromise
    switch (request.op) {
        case "version":
            return {ok: true, version: solver.version()}
        case "solve":
            return JSON.parse(solver.solve(request.line, request.source, JSON.stringify(request.options)))
        case "parseLine":
            return JSON.parse(solver.parseLine(request.line))
        case "play":
            return JSON.parse(solver.play(request.fen, request.rules, JSON.stringify(request.moves)))
        case "readPositionFile": {
            const bytes = new Uint8Array(await request.file.arrayBuffer())
            return JSON.parse(solver.readPositionFile(binaryString(bytes), request.file.name))
        }
        case "openCollection":
            opened = {file: request.file, index: await LineIndex.build(request.file)}
            return {ok: true, lineCount: opened.index.lineCount}
        case "collectionPosition": {
            if (!opened) return {ok: false, error: "no collection is open"}
            const found = await findPosition(solver, request.number, request.step)
            return found ? {ok: true, ...found} : {ok: false, skip: true}
        }
        case "solveCollection":
            return solveCollection(solver, request.id, request.file, JSON.stringify(request.options))
        default:
            return {ok: false, error: `unknown request ${request.op}`}
    }
}

// Requests are answered in the order they came, one at a time: the module is not re-entrant.
let queue = Promise.resolve()

onmessage = (event) => {
    const request = event.data
    queue = queue.then(async () => {
        let result
        try {
            result = await answer(request)
        } catch (error) {
            // Only a failure to load the module or to read a file lands here.
            result = {ok: false, error: String(error && error.message ? error.message : error)}
        }
        postMessage({id: request.id, result})
    })
}
