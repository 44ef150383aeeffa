// Small helpers for making the page's elements and handing files to the user.

export function element(tag, attributes = {}, text = "") {
    const made = document.createElement(tag)
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value)
    if (text) made.textContent = text
    return made
}

// Offers `blob` as a download named `name`, as a link the user clicked would.
export function download(name, blob) {
    const link = element("a", {href: URL.createObjectURL(blob), download: name})
    document.body.append(link)
    link.click()
    link.remove()
    setTimeout(() => URL.revokeObjectURL(link.href), 60000)
}
