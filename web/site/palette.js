// The two rows of pieces beside the board: a piece dragged from them lands on the square of the
// board it is dropped on, and anywhere else on nothing.

const SVG = "http://www.w3.org/2000/svg"

// A piece of the sprite as an <svg> of its own: "wk" is the white king.
export function pieceIcon(sprite, name) {
    const icon = document.createElementNS(SVG, "svg")
    icon.setAttribute("viewBox", "0 0 40 40")
    icon.dataset.piece = name
    const use = document.createElementNS(SVG, "use")
    use.setAttribute("href", `${sprite}#${name}`)
    icon.append(use)
    return icon
}

// Fills the white and the black row; `onStart()` is told when a drag begins, `onDrop(square,
// piece)` where a piece was dropped on the board in `boardElement`.
export function buildPalettes(sprite, rows, boardElement, {onStart, onDrop}) {
    for (const colour of "wb") {
        for (const kind of "kqrbnp") {
            const piece = colour + kind
            const icon = pieceIcon(sprite, piece)
            icon.addEventListener("pointerdown", (event) => {
                event.preventDefault()
                onStart()
                drag(sprite, event, piece, boardElement, onDrop)
            })
            rows[colour].append(icon)
        }
    }
}

function drag(sprite, event, piece, boardElement, onDrop) {
    const ghost = pieceIcon(sprite, piece)
    ghost.classList.add("drag-ghost")
    const follow = (moved) => {
        ghost.style.left = moved.clientX + "px"
        ghost.style.top = moved.clientY + "px"
    }
    follow(event)
    document.body.append(ghost)
    const drop = (released) => {
        window.removeEventListener("pointermove", follow)
        window.removeEventListener("pointerup", drop)
        window.removeEventListener("pointercancel", drop)
        ghost.remove()
        if (released.type !== "pointerup") return
        const target = document.elementFromPoint(released.clientX, released.clientY)
        const square = target && target.closest ? target.closest("[data-square]") : null
        if (square && boardElement.contains(square)) onDrop(square.getAttribute("data-square"), piece)
    }
    window.addEventListener("pointermove", follow)
    window.addEventListener("pointerup", drop)
    window.addEventListener("pointercancel", drop)
}
