// The position being edited and its options, as plain values: what the board, the controls and
// the address hold. Nothing here touches the page, so the tests run these functions in node.

export const DEFAULT_PLACEMENT = "4k3/8/3K4/8/8/8/8/2R5"
export const START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
export const EMPTY_PLACEMENT = "8/8/8/8/8/8/8/8"

export const DEFAULT_OPTIONS = Object.freeze({
    rules: "orthodox",
    tries: 1,
    setPlay: false,
    all: false,
    pieces: "KQRBN",
})

// The largest --tries the library accepts.
export const MAX_TRIES = 100000

const FILES = "abcdefgh"

// 64 cells, a8 first (the FEN order): null or a FEN letter ("K", "p", ...).
export function cellsOf(placement) {
    const cells = []
    for (const rank of placement.split("/")) {
        for (const char of rank) {
            if (char >= "1" && char <= "8") {
                for (let i = 0; i < Number(char); i++) cells.push(null)
            } else {
                cells.push(char)
            }
        }
    }
    return cells
}

// Whether the text is a FEN placement that can be drawn: eight ranks of eight squares, with
// piece letters and digits only (whether the position is legal is the library's to say).
export function placementLooksRight(placement) {
    const ranks = placement.split("/")
    return ranks.length === 8 && ranks.every((rank) => /^[1-8KQRBNPkqrbnp]+$/.test(rank) &&
        [...rank].reduce((squares, char) => squares + (char <= "8" ? Number(char) : 1), 0) === 8)
}

function cellIndex(square) {
    return (8 - Number(square[1])) * 8 + FILES.indexOf(square[0])
}

function pieceOn(cells, square) {
    return cells[cellIndex(square)]
}

// The castling rights the placement allows: a king and its rook on their home squares.
export function possibleCastling(placement) {
    const cells = cellsOf(placement)
    const rights = [
        ["K", "e1", "h1", "K", "R"],
        ["Q", "e1", "a1", "K", "R"],
        ["k", "e8", "h8", "k", "r"],
        ["q", "e8", "a8", "k", "r"],
    ]
    return rights
        .filter(([, kingSquare, rookSquare, king, rook]) =>
            pieceOn(cells, kingSquare) === king && pieceOn(cells, rookSquare) === rook)
        .map(([right]) => right)
        .join("")
}

// The squares the opponent's pawn has just passed over, as FEN allows them with `side` to move:
// the pawn stands in front of the square, and the square and the one it came from are empty.
export function passedSquares(placement, side) {
    const cells = cellsOf(placement)
    const [pawnRank, passedRank, fromRank] = side === "w" ? [5, 6, 7] : [4, 3, 2]
    const theirPawn = side === "w" ? "p" : "P"
    const squares = []
    for (let file = 0; file < 8; file++) {
        const at = (rank) => pieceOn(cells, FILES[file] + rank)
        if (at(pawnRank) === theirPawn && !at(passedRank) && !at(fromRank)) squares.push(FILES[file] + passedRank)
    }
    return squares
}

// The en-passant squares worth offering: those where a pawn of `side` stands ready to take.
export function possibleEnPassant(placement, side) {
    const cells = cellsOf(placement)
    const [pawnRank, ourPawn] = side === "w" ? [5, "P"] : [4, "p"]
    return passedSquares(placement, side).filter((square) => {
        const file = FILES.indexOf(square[0])
        return [file - 1, file + 1].some((f) => f >= 0 && f < 8 && pieceOn(cells, FILES[f] + pawnRank) === ourPawn)
    })
}

// Keeps only the rights and the en-passant square that the placement still allows, so that an
// edit never leaves a FEN the reader refuses for a right nobody asked to give up.
export function withValidRights(position) {
    const castlingAllowed = possibleCastling(position.placement)
    const castling = [...position.castling].filter((right) => castlingAllowed.includes(right)).join("")
    const enPassant = passedSquares(position.placement, position.side).includes(position.enPassant)
        ? position.enPassant
        : "-"
    return {...position, castling, enPassant}
}

export function fenOf(position) {
    const castling = position.castling || "-"
    return `${position.placement} ${position.side} ${castling} ${position.enPassant || "-"} 0 1`
}

// The fields of a FEN the library has already checked and written out.
export function positionOfFen(fen) {
    const [placement, side = "w", castling = "-", enPassant = "-"] = fen.trim().split(/\s+/)
    return {placement, side, castling: castling === "-" ? "" : castling, enPassant}
}

// The piece count as problemists write it, White first: "(7+5)".
export function pieceCount(placement) {
    const cells = cellsOf(placement).filter(Boolean)
    const white = cells.filter((piece) => piece === piece.toUpperCase()).length
    return `(${white}+${cells.length - white})`
}

// The options as the solver's JSON options; only those that differ from the defaults.
export function solveOptions(options) {
    const chosen = {}
    for (const name of Object.keys(DEFAULT_OPTIONS)) {
        if (options[name] !== DEFAULT_OPTIONS[name]) chosen[name] = options[name]
    }
    return chosen
}

// The address's query: ?fen=...&rules=...&tries=N&setplay=1&all=1&pieces=..., each only when it
// differs from what the page shows without it.
export function queryOf(position, options) {
    const query = new URLSearchParams()
    const fen = fenOf(position)
    if (fen !== fenOf(defaultPosition())) query.set("fen", fen.replace(/ 0 1$/, ""))
    if (options.rules !== DEFAULT_OPTIONS.rules) query.set("rules", options.rules)
    if (options.tries !== DEFAULT_OPTIONS.tries) query.set("tries", String(options.tries))
    if (options.setPlay) query.set("setplay", "1")
    if (options.all) query.set("all", "1")
    if (options.pieces !== DEFAULT_OPTIONS.pieces) query.set("pieces", options.pieces)
    const text = query.toString()
    return text ? "?" + text : ""
}

export function defaultPosition() {
    return {placement: DEFAULT_PLACEMENT, side: "w", castling: "", enPassant: "-"}
}

function isPieceLetters(text) {
    return /^[A-Z]{5}$/.test(text) && new Set(text).size === 5
}

// The options the address asks for; a value that cannot be used falls back to the default, and
// `fen` is handed on unread, since only the library reads FEN.
export function readQuery(search) {
    const query = new URLSearchParams(search)
    const options = {...DEFAULT_OPTIONS}
    const rules = query.get("rules")
    if (rules === "orthodox" || rules === "simple") options.rules = rules
    const tries = query.get("tries")
    if (tries !== null && /^\d{1,6}$/.test(tries) && Number(tries) <= MAX_TRIES) options.tries = Number(tries)
    options.setPlay = query.get("setplay") === "1"
    options.all = query.get("all") === "1"
    const pieces = query.get("pieces")
    if (pieces !== null && isPieceLetters(pieces)) options.pieces = pieces
    return {fen: query.get("fen"), options}
}
