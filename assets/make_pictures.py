#!/usr/bin/python3
# Draws the viewer's window pictures (background, button looks, icon) as 24-bit BMP files,
# and the programs' Windows icon orvana.ico from icon.bmp.
# Run it after changing the artwork: /usr/bin/python3 assets/make_pictures.py (needs python3-pil).
# `make_pictures.py --ico` only makes orvana.ico again from icon.bmp (no python3-pil needed).
import os
import struct
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:  # --ico needs none of it
    Image = ImageDraw = ImageFont = None


HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu"

W, H = 400, 240
LOOK_W, LOOK_H = 80, 29          # looks of the four lower buttons
B1_W, B1_H = 60, 30              # looks of the change-target button
FACE_W, FACE_H = 79, 27          # the face of a lower button lies in the top-left of its look

# Buttons: name of the look files, left, top, caption.
LOWER = [("ins", 10, 206, "Instalace"), ("copy", 110, 206, "Kopírovat"),
         ("spust", 210, 206, "Spustit"), ("konec", 310, 206, "Konec")]
B1 = ("b1", 335, 95, "Změnit")

INK = (22, 36, 66)               # dark blue of captions
PANEL_TOP, PANEL_BOTTOM = (226, 231, 238), (203, 211, 222)
WELL = (246, 248, 251)
SHADOW, DARK, LIGHT = (128, 138, 154), (78, 88, 106), (255, 255, 255)


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONTS, name), size)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vgradient(draw, box, top, bottom):
    x0, y0, x1, y1 = box
    for y in range(y0, y1 + 1):
        t = 0 if y1 == y0 else (y - y0) / (y1 - y0)
        draw.line([(x0, y), (x1, y)], fill=mix(top, bottom, t))


def bevel(draw, box, raised=True, outer=True):
    """A 3-D frame: light top-left and dark bottom-right when raised, the reverse when sunken."""
    x0, y0, x1, y1 = box
    hi, lo = (LIGHT, DARK) if raised else (DARK, LIGHT)
    draw.line([(x0, y1), (x0, y0), (x1, y0)], fill=hi)
    draw.line([(x1, y0), (x1, y1), (x0, y1)], fill=lo)
    if outer:
        hi2, lo2 = (mix(LIGHT, PANEL_TOP, 0.5), SHADOW) if raised else (SHADOW, mix(LIGHT, PANEL_TOP, 0.5))
        draw.line([(x0 + 1, y1 - 1), (x0 + 1, y0 + 1), (x1 - 1, y0 + 1)], fill=hi2)
        draw.line([(x1 - 1, y0 + 1), (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)], fill=lo2)


def well(draw, box):
    """A sunken white field on which a black label line sits."""
    draw.rectangle(box, fill=WELL)
    bevel(draw, box, raised=False)


def caption(draw, xy, text):
    draw.text(xy, text, font=font(10, bold=True), fill=(44, 62, 104))


def disc(draw, cx, cy, r):
    """A small compact disc, the motif of the panel."""
    draw.ellipse([cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1], fill=(96, 108, 130))
    steps = 12
    for i in range(steps):
        t = i / (steps - 1)
        rr = r - i * (r - 4) / steps
        draw.ellipse([cx - rr, cy - rr, cx + rr, cy + rr],
                     fill=mix((206, 216, 236), (244, 236, 214) if i % 2 else (226, 238, 246), t))
    draw.arc([cx - r + 3, cy - r + 3, cx + r - 3, cy + r - 3], 200, 250, fill=(255, 255, 255), width=2)
    draw.ellipse([cx - 5, cy - 5, cx + 5, cy + 5], fill=(170, 180, 198))
    draw.ellipse([cx - 2, cy - 2, cx + 2, cy + 2], fill=PANEL_TOP)


def button_face(img, left, top, w, h, text, look):
    """Draws a button face of the given look ("normal", "hover", "pressed", "disabled")."""
    draw = ImageDraw.Draw(img)
    box = (left, top, left + w - 1, top + h - 1)
    x0, y0, x1, y1 = box
    draw.rectangle(box, outline=(64, 74, 94))
    inner = (x0 + 1, y0 + 1, x1 - 1, y1 - 1)
    ink, shift = INK, 0
    if look == "normal":
        vgradient(draw, inner, (246, 248, 251), (206, 214, 226))
        bevel(draw, inner, raised=True, outer=False)
    elif look == "hover":
        vgradient(draw, inner, (255, 250, 226), (246, 214, 128))
        bevel(draw, inner, raised=True, outer=False)
        draw.rectangle(box, outline=(176, 112, 20))
        ink = (60, 30, 0)
    elif look == "pressed":
        vgradient(draw, inner, (188, 198, 214), (222, 228, 238))
        bevel(draw, inner, raised=False, outer=False)
        shift = 1
    else:
        draw.rectangle(inner, fill=(214, 216, 220))
        bevel(draw, inner, raised=True, outer=False)
        draw.rectangle(box, outline=(150, 154, 162))
    cx, cy = (x0 + x1 + 1) / 2 + shift, (y0 + y1 + 1) / 2 + shift
    f = font(11, bold=True)
    if look == "disabled":
        draw.text((cx + 1, cy + 1), text, font=f, fill=LIGHT, anchor="mm")
        draw.text((cx, cy), text, font=f, fill=(146, 150, 158), anchor="mm")
    else:
        draw.text((cx, cy), text, font=f, fill=ink, anchor="mm")


def background():
    img = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(img)
    vgradient(draw, (0, 0, W - 1, H - 1), PANEL_TOP, PANEL_BOTTOM)
    # A thin blue band along the top edge and a frame round the panel.
    vgradient(draw, (0, 0, W - 1, 5), (44, 70, 120), (86, 114, 164))
    draw.rectangle((0, 0, W - 1, H - 1), outline=(70, 84, 110))
    # Title plate: Label4 draws the title at 39..361, y 16..33 (its white shadow one pixel lower).
    plate = (34, 11, 365, 38)
    draw.rectangle(plate, fill=(236, 240, 246))
    bevel(draw, plate, raised=False)
    disc(draw, 18, 25, 13)
    disc(draw, 382, 25, 13)
    draw.line([(8, 44), (W - 9, 44)], fill=SHADOW)
    draw.line([(8, 45), (W - 9, 45)], fill=LIGHT)
    # Caption texts and wells of the four label lines.
    caption(draw, (14, 49), "Zdroj:")
    well(draw, (10, 62, 394, 82))
    caption(draw, (14, 89), "Cíl:")
    well(draw, (10, 102, 331, 122))
    caption(draw, (14, 129), "Velikost:")
    well(draw, (10, 142, 195, 162))
    caption(draw, (214, 129), "Volné místo:")
    well(draw, (210, 142, 394, 162))
    # Progress bar area 11,178 379 x 14, framed just outside.
    draw.rectangle((9, 176, 391, 193), fill=(236, 240, 246))
    bevel(draw, (9, 176, 391, 193), raised=False)
    draw.line([(8, 199), (W - 9, 199)], fill=SHADOW)
    draw.line([(8, 200), (W - 9, 200)], fill=LIGHT)
    # Normal looks of the buttons, each face where its hover and pressed looks will be drawn.
    for _, left, top, text in LOWER:
        button_face(img, left, top, FACE_W, FACE_H, text, "normal")
    name, left, top, text = B1
    b1_face(img, left, top, text, "normal")
    return img


def b1_face(img, left, top, text, look):
    # The small button sits beside the target line; a 2-pixel margin keeps the panel round it.
    button_face(img, left + 2, top + 3, B1_W - 4, B1_H - 6, text, look)


def looks(bg):
    out = {}
    suffixes = {"f": "hover", "d": "pressed", "i": "disabled"}
    for name, left, top, text in LOWER:
        for suffix, look in suffixes.items():
            if name == "konec" and suffix == "i":
                continue  # exit is always available
            # Start from the panel under the look, so the rows and the column beyond the
            # button's face blend with the background when they are left on the canvas.
            img = bg.crop((left, top, left + LOOK_W, top + LOOK_H))
            button_face(img, 0, 0, FACE_W, FACE_H, text, look)
            out[f"{name}_{suffix}"] = img
    name, left, top, text = B1
    for suffix in ("f", "d"):
        img = bg.crop((left, top, left + B1_W, top + B1_H))
        b1_face(img, 0, 0, text, suffixes[suffix])
        out[f"{name}_{suffix}"] = img
    return out


# The 16 colours of the standard VGA palette, so the icon keeps its look at 16 colours.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon():
    img = Image.new("RGB", (32, 32), VGA16[6])
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, 31, 31), fill=(0, 0, 128))
    draw.ellipse((2, 2, 29, 29), fill=VGA16[8])
    draw.ellipse((3, 3, 28, 28), fill=VGA16[7])
    draw.pieslice((3, 3, 28, 28), 200, 250, fill=VGA16[15])
    draw.pieslice((3, 3, 28, 28), 20, 70, fill=VGA16[14])
    draw.ellipse((11, 11, 20, 20), fill=VGA16[8])
    draw.ellipse((13, 13, 18, 18), fill=(0, 0, 128))
    # A yellow arrow into the disc's lower right: an item goes from the CD to the disk.
    draw.polygon([(20, 22), (30, 22), (25, 30)], fill=VGA16[11], outline=VGA16[0])
    draw.rectangle((23, 16, 27, 22), fill=VGA16[11], outline=VGA16[0])
    draw.line([(24, 22), (26, 22)], fill=VGA16[11])
    return img


def write_ico(bmp_path, ico_path):
    """An icon file of one image: the BMP's pixels with an AND mask that hides nothing."""
    with open(bmp_path, "rb") as f:
        bmp = f.read()
    pixels_at = struct.unpack_from("<I", bmp, 10)[0]
    header = bytearray(bmp[14:54])
    width, height = struct.unpack_from("<ii", header, 4)
    bits = struct.unpack_from("<H", header, 14)[0]
    row = (width * bits + 31) // 32 * 4
    pixels = bmp[pixels_at:pixels_at + row * height]
    mask = bytes((width + 31) // 32 * 4 * height)
    # In an icon the height counts the colour image and its mask.
    struct.pack_into("<i", header, 8, height * 2)
    struct.pack_into("<I", header, 20, len(pixels) + len(mask))
    image = bytes(header) + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, bits, len(image), 6 + 16)
    with open(ico_path, "wb") as f:
        f.write(directory + entry + image)


def main():
    if sys.argv[1:] != ["--ico"]:
        bg = background()
        pictures = {"background": bg, **looks(bg), "icon": icon()}
        for name, img in pictures.items():
            img.save(os.path.join(HERE, name + ".bmp"))  # RGB: 24-bit, uncompressed
    write_ico(os.path.join(HERE, "icon.bmp"), os.path.join(HERE, "orvana.ico"))


if __name__ == "__main__":
    main()
