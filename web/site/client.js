// The page's side of the solver's workers.

const WORKER_URL = new URL("./worker.js", import.meta.url)

// One worker answering requests in order. `onProgress` gets the progress messages of a request.
export class WorkerClient {
    constructor() {
        this.nextId = 1
        this.pending = new Map()
        this.start()
    }

    start() {
        this.worker = new Worker(WORKER_URL, {type: "module"})
        this.worker.onmessage = (event) => {
            const {id, result, progress} = event.data
            const waiting = this.pending.get(id)
            if (!waiting) return
            if (progress) {
                if (waiting.onProgress) waiting.onProgress(progress)
                return
            }
            this.pending.delete(id)
            waiting.resolve(result)
        }
        this.worker.onerror = (event) => {
            event.preventDefault()
            this.failAll(`the solver could not be started: ${event.message || "worker error"}`)
        }
    }

    failAll(message) {
        const waiting = [...this.pending.values()]
        this.pending.clear()
        for (const request of waiting) request.resolve({ok: false, error: message})
    }

    request(message, onProgress = null) {
        const id = this.nextId++
        return new Promise((resolve) => {
            this.pending.set(id, {resolve, onProgress})
            this.worker.postMessage({...message, id})
        })
    }

    get busy() {
        return this.pending.size > 0
    }

    // Ends whatever the worker is doing (a solve cannot be interrupted from inside) and starts
    // a fresh one; the requests in flight resolve as stopped.
    restart() {
        this.worker.terminate()
        const waiting = [...this.pending.values()]
        this.pending.clear()
        for (const request of waiting) request.resolve({ok: false, stopped: true})
        this.start()
    }
}

// Solves the position being edited: a new position ends the solve of the one before, and only
// the answer for the latest request is ever handed on.
export class PositionSolver {
    constructor() {
        this.client = new WorkerClient()
        this.latest = 0
    }

    // Resolves with the answer, or with null when a later request has superseded this one.
    async solve(line, options) {
        const ticket = ++this.latest
        if (this.client.busy) this.client.restart()
        const result = await this.client.request({op: "solve", line, source: "-:1", options})
        return ticket === this.latest ? result : null
    }

    // Drops the answer of the solve in flight, if any.
    cancel() {
        this.latest++
    }
}
