// Icons dim a little under the mouse; the main table fills the window's height.
function changeImageState(image, state) {
    if (!image || !image.style)
        return;
    image.style.opacity = state ? "0.7" : "1";
}

function setFullHeight(id) {
    var element = document.getElementById(id);
    if (!element)
        return;
    var height = window.innerHeight || document.documentElement.clientHeight
        || document.body.clientHeight;
    element.style.height = height + "px";
}
