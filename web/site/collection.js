// A FEN or EPD collection read from a File a piece at a time: the file is never held whole, and
// only every CHECKPOINT-th line's offset is kept, so memory stays small however many lines it
// has, and any line is found by reading from the checkpoint before it.

const CHECKPOINT = 256
const CHUNK = 1 << 16
const NEWLINE = 10

export class LineIndex {
    constructor(file, checkpoints, lineCount) {
        this.file = file
        this.checkpoints = checkpoints
        this.lineCount = lineCount
        this.decoder = new TextDecoder()
    }

    // Reads the file once to count its lines (a last line without a line end counts; an empty
    // file has none) and to note the checkpoints.
    static async build(file) {
        let checkpoints = new Float64Array(64)
        checkpoints[0] = 0
        let lineCount = 0
        let offset = 0
        let lineOpen = false
        const reader = file.stream().getReader()
        for (;;) {
            const {done, value} = await reader.read()
            if (done) break
            for (let i = 0; i < value.length; i++) {
                if (!lineOpen) {
                    if (lineCount % CHECKPOINT === 0) {
                        const slot = lineCount / CHECKPOINT
                        if (slot >= checkpoints.length) {
                            const grown = new Float64Array(checkpoints.length * 2)
                            grown.set(checkpoints)
                            checkpoints = grown
                        }
                        checkpoints[slot] = offset + i
                    }
                    lineOpen = true
                    lineCount++
                }
                if (value[i] === NEWLINE) lineOpen = false
            }
            offset += value.length
        }
        return new LineIndex(file, checkpoints, lineCount)
    }

    // Line `number` (1-based) without its line end, or null past the end.
    async line(number) {
        if (number < 1 || number > this.lineCount) return null
        const slot = Math.floor((number - 1) / CHECKPOINT)
        let toSkip = number - 1 - slot * CHECKPOINT
        let position = this.checkpoints[slot]
        const parts = []
        for (;;) {
            const bytes = new Uint8Array(await this.file.slice(position, position + CHUNK).arrayBuffer())
            if (bytes.length === 0) break
            position += bytes.length
            let start = 0
            for (; toSkip > 0; toSkip--) {
                const end = bytes.indexOf(NEWLINE, start)
                if (end < 0) break
                start = end + 1
            }
            if (toSkip > 0) continue
            const end = bytes.indexOf(NEWLINE, start)
            parts.push(bytes.subarray(start, end < 0 ? bytes.length : end))
            if (end >= 0) break
        }
        return this.decoder.decode(concat(parts))
    }
}

function concat(parts) {
    if (parts.length === 1) return parts[0]
    const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0))
    let at = 0
    for (const part of parts) {
        whole.set(part, at)
        at += part.length
    }
    return whole
}

// Every line of the file in order, with its 1-based number, read a chunk at a time.
export async function* eachLine(file) {
    const reader = file.stream().getReader()
    const decoder = new TextDecoder()
    let pending = []
    let number = 0
    for (;;) {
        const {done, value} = await reader.read()
        if (done) break
        let start = 0
        for (let end = value.indexOf(NEWLINE); end >= 0; end = value.indexOf(NEWLINE, start)) {
            pending.push(value.subarray(start, end))
            yield {number: ++number, text: decoder.decode(concat(pending))}
            pending = []
            start = end + 1
        }
        if (start < value.length) pending.push(value.slice(start))
    }
    if (pending.length) yield {number: ++number, text: decoder.decode(concat(pending))}
}
