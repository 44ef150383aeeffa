// The collection reader: line numbers and texts as dvojtazka-solve counts them, found through
// the index forwards and backwards across its checkpoints. Run by run.mjs, or alone with node --test.
import {describe, test} from "node:test"
import assert from "node:assert/strict"
import {LineIndex, readLines} from "../site/collection.js"

async function collect(lines, count = Infinity) {
    const read = []
    for await (const line of lines) {
        read.push(line)
        if (read.length === count) break
    }
    return read
}

// 1,000 lines, some empty, one far longer than a chunk of the file that is read at a time.
const texts = Array.from({length: 1000}, (_, i) => (i % 7 === 3 ? "" : i === 600 ? "x".repeat(3 << 20) : `line ${i + 1}`))

describe("a collection", () => {
    test("numbers its lines as the command line does, whatever the line ends", async () => {
        const cases = [
            ["a\nb\n", ["a", "b"]],
            ["a\nb", ["a", "b"]],
            ["a\r\nb\r\n", ["a\r", "b\r"]],
            ["\n\n", ["", ""]],
            ["", []],
        ]
        for (const [content, lines] of cases) {
            const file = new Blob([content])
            assert.deepEqual((await collect(readLines(file))).map((line) => line.text), lines, JSON.stringify(content))
            assert.equal((await LineIndex.build(file)).lineCount, lines.length, JSON.stringify(content))
        }
    })

    test("finds any line forwards and backwards across the checkpoints", async () => {
        const index = await LineIndex.build(new Blob([texts.join("\n") + "\n"]))
        assert.equal(index.lineCount, texts.length)
        for (const number of [1, 2, 255, 256, 257, 512, 513, 600, 601, 602, 1000]) {
            const forwards = await collect(index.linesFrom(number), 300)
            assert.deepEqual(forwards.map((line) => line.number),
                Array.from({length: Math.min(300, 1001 - number)}, (_, i) => number + i), `from ${number}`)
            assert.deepEqual(forwards.map((line) => line.text), texts.slice(number - 1, number + 299), `from ${number}`)
            const backwards = await collect(index.linesBackFrom(number), 300)
            assert.deepEqual(backwards.map((line) => line.number),
                Array.from({length: Math.min(300, number)}, (_, i) => number - i), `back from ${number}`)
            assert.equal(backwards[0].text, texts[number - 1], `back from ${number}`)
        }
        assert.deepEqual(await collect(index.linesFrom(1001)), [])
        assert.deepEqual(await collect(index.linesFrom(0)), [])
    })
})
