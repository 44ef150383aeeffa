// A FEN or EPD collection read from a File a piece at a time: the file is never held whole, and
// only every CHECKPOINT-th line's offset is kept, so memory stays small however many lines it
// has, and any line is found by reading on from the checkpoint before it.

const CHECKPOINT = 256
const CHUNK = 1 << 20
const NEWLINE = 10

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

// The lines of the file from byte `offset` on, the first numbered `number`: {number, text,
// bytes}, without their line ends, `bytes` the line's length in the file. A last line without a
// line end counts; an empty file has none.
export async function* readLines(file, offset = 0, number = 1) {
    const decoder = new TextDecoder()
    let pending = []
    for (let position = offset; position < file.size; position += CHUNK) {
        const bytes = new Uint8Array(await file.slice(position, position + CHUNK).arrayBuffer())
        let start = 0
        for (let end = bytes.indexOf(NEWLINE); end >= 0; end = bytes.indexOf(NEWLINE, start)) {
            pending.push(bytes.subarray(start, end))
            const line = concat(pending)
            yield {number: number++, text: decoder.decode(line), bytes: line.length}
            pending = []
            start = end + 1
        }
        if (start < bytes.length) pending.push(bytes.slice(start))
    }
    if (pending.length) {
        const line = concat(pending)
        yield {number, text: decoder.decode(line), bytes: line.length}
    }
}

export class LineIndex {
    constructor(file, checkpoints, lineCount) {
        this.file = file
        this.checkpoints = checkpoints
        this.lineCount = lineCount
    }

    // Reads the file once to count its lines and to note the checkpoints.
    static async build(file) {
        let checkpoints = new Float64Array(64)
        let lineCount = 0
        let lineOpen = false
        for (let position = 0; position < file.size; position += CHUNK) {
            const bytes = new Uint8Array(await file.slice(position, position + CHUNK).arrayBuffer())
            for (let i = 0; i < bytes.length;) {
                if (!lineOpen) {
                    if (lineCount % CHECKPOINT === 0) {
                        const slot = lineCount / CHECKPOINT
                        if (slot >= checkpoints.length) {
                            const grown = new Float64Array(checkpoints.length * 2)
                            grown.set(checkpoints)
                            checkpoints = grown
                        }
                        checkpoints[slot] = position + i
                    }
                    lineOpen = true
                    lineCount++
                }
                const end = bytes.indexOf(NEWLINE, i)
                if (end < 0) break
                lineOpen = false
                i = end + 1
            }
        }
        return new LineIndex(file, checkpoints, lineCount)
    }

    // The lines from line `number` (1-based) on, to the end of the file.
    async* linesFrom(number) {
        if (number < 1 || number > this.lineCount) return
        const slot = Math.floor((number - 1) / CHECKPOINT)
        for await (const line of readLines(this.file, this.checkpoints[slot], slot * CHECKPOINT + 1)) {
            if (line.number >= number) yield line
        }
    }

    // The lines from line `number` back to the first, last first: a block between two
    // checkpoints at a time.
    async* linesBackFrom(number) {
        for (let last = Math.min(number, this.lineCount); last >= 1;) {
            const first = Math.floor((last - 1) / CHECKPOINT) * CHECKPOINT + 1
            const block = []
            for await (const line of this.linesFrom(first)) {
                block.push(line)
                if (line.number === last) break
            }
            yield* block.reverse()
            last = first - 1
        }
    }
}
