// The library's solution text as the page's nodes: its first line (the position) and each move
// that `links` names made clickable, the text itself unchanged, so that the element's text
// content is exactly the text.

import {element} from "./dom.js"

export function solutionNodes(text, links) {
    const byLine = new Map()
    links.forEach((link, index) => {
        if (!byLine.has(link.line)) byLine.set(link.line, [])
        byLine.get(link.line).push(index)
    })
    const lines = text.split("\n")
    const nodes = []
    lines.forEach((line, number) => {
        if (number === 0) {
            nodes.push(element("span", {class: "position", title: "back to the diagram"}, line))
        } else {
            let at = 0
            for (const index of byLine.get(number) || []) {
                const link = links[index]
                nodes.push(document.createTextNode(line.slice(at, link.start)))
                nodes.push(element("span", {class: "move", "data-link": String(index), tabindex: "0",
                    role: "button"}, line.slice(link.start, link.end)))
                at = link.end
            }
            nodes.push(document.createTextNode(line.slice(at)))
        }
        if (number < lines.length - 1) nodes.push(document.createTextNode("\n"))
    })
    return nodes
}
