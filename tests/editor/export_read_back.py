#!/usr/bin/env python3
"""Reads an exported test converted by LibreOffice to flat OpenDocument text (.fodt) and prints,
as JSON, what the export test checks: the page header's link and text, the headings' paragraph
and character formats, the runs that are red and bold, the colour of the " <=> " separator, the
number of pictures and the alignment of the answers caption's paragraph."""
import json
import sys
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


root = ET.parse(sys.argv[1]).getroot()
styles = {}
for container in root.findall("office:styles", NS) + root.findall("office:automatic-styles", NS):
    for s in container.findall("style:style", NS):
        styles[(s.get(q("style", "family")), s.get(q("style", "name")))] = s


def style_props(family, name, kind):
    """The properties of kind (paragraph or text) of a style, its parents' under its own."""
    chain = []
    while name:
        s = styles.get((family, name))
        if s is None:
            break
        chain.append(s)
        name = s.get(q("style", "parent-style-name"))
    props = {}
    for s in reversed(chain):
        p = s.find("style:%s-properties" % kind, NS)
        if p is not None:
            for k, v in p.attrib.items():
                props[k.split("}")[1]] = v
    return props


def runs(element, props):
    """(text, text properties) of every piece of a paragraph, in order."""
    out = []
    if element.text:
        out.append((element.text, props))
    for child in element:
        tag = child.tag.split("}")[1]
        child_props = props
        if tag == "span":
            child_props = dict(props)
            child_props.update(style_props("text", child.get(q("text", "style-name")), "text"))
        if tag == "s":
            out.append((" " * int(child.get(q("text", "c"), "1")), props))
        elif tag == "tab":
            out.append(("\t", props))
        elif tag in ("span", "a"):
            out.extend(runs(child, child_props))
        if child.tail:
            out.append((child.tail, props))
    return out


def paragraph(p):
    name = p.get(q("text", "style-name"))
    text_props = style_props("paragraph", name, "text")
    para_props = style_props("paragraph", name, "paragraph")
    pieces = runs(p, text_props)
    return "".join(t for t, _ in pieces), pieces, para_props


header = root.find("office:master-styles/style:master-page/style:header", NS)
link = header.find(".//text:a", NS) if header is not None else None
header_text = ""
if header is not None:
    header_text = "".join(paragraph(p)[0] for p in header.iter(q("text", "p")))

body = root.find("office:body/office:text", NS)
headings, red_bold, separator, caption_align = [], [], None, None
for p in body.iter(q("text", "p")):
    text, pieces, para_props = paragraph(p)
    if text.startswith("Вопрос №"):
        first = next((pr for t, pr in pieces if t.strip()), {})
        headings.append({
            "text": text,
            "align": para_props.get("text-align", "start"),
            "italic": first.get("font-style") == "italic",
            "size": first.get("font-size", ""),
            "color": first.get("color", "").lower(),
        })
    if "Варианты ответа:" in text and caption_align is None:
        caption_align = para_props.get("text-align", "start")
    for t, pr in pieces:
        if pr.get("color", "").lower() == "#ff0000" and pr.get("font-weight") == "bold":
            red_bold.append(t)
        if t == " <=> ":
            separator = pr.get("color", "").lower()

print(json.dumps({
    "header_link": link.get(q("xlink", "href")) if link is not None else None,
    "header_text": header_text,
    "headings": headings,
    "red_bold": red_bold,
    "separator_color": separator,
    "images": len(list(body.iter(q("draw", "image")))),
    "body_align": caption_align,
}, ensure_ascii=False))
