// The name lists of the WordprocessingML vocabulary, one X-macro per list.
//
// Every list is sorted by its UTF-16 code units taken as unsigned numbers (upper-case ASCII
// before lower-case, a name before its own extensions), and an entry's id is its position: the
// order here is the numbering, so a list must only ever grow by insertion at its sorted place,
// and vocabulary.cpp refuses to compile a list that is out of order.
//
// X(identifier, "text"): the identifier names the enumerator; it is the text itself unless the
// text is a C++ keyword (a trailing "_"), starts with a digit (a leading "n"), holds a "-" (an
// "_") or is "%" ("percent").
#pragma once

// clang-format off

// Element local names, for every namespace together.
#define VK15_ELEMENT_NAMES(X) \
    X(AlternateContent, "AlternateContent") \
    X(Application, "Application") \
    X(Choice, "Choice") \
    X(Default, "Default") \
    X(Fallback, "Fallback") \
    X(HyperlinkBase, "HyperlinkBase") \
    X(OLEObject, "OLEObject") \
    X(Override, "Override") \
    X(Properties, "Properties") \
    X(Relationship, "Relationship") \
    X(Relationships, "Relationships") \
    X(Types, "Types") \
    X(abstractNum, "abstractNum") \
    X(abstractNumId, "abstractNumId") \
    X(accent1, "accent1") \
    X(accent2, "accent2") \
    X(accent3, "accent3") \
    X(accent4, "accent4") \
    X(accent5, "accent5") \
    X(accent6, "accent6") \
    X(align, "align") \
    X(alpha, "alpha") \
    X(alphaMod, "alphaMod") \
    X(alphaOff, "alphaOff") \
    X(altChunk, "altChunk") \
    X(anchor, "anchor") \
    X(anchorlock, "anchorlock") \
    X(arc, "arc") \
    X(avLst, "avLst") \
    X(b, "b") \
    X(bCs, "bCs") \
    X(background, "background") \
    X(bar, "bar") \
    X(basedOn, "basedOn") \
    X(between, "between") \
    X(bidiVisual, "bidiVisual") \
    X(blip, "blip") \
    X(blipFill, "blipFill") \
    X(blue, "blue") \
    X(blueMod, "blueMod") \
    X(blueOff, "blueOff") \
    X(body, "body") \
    X(bookmarkEnd, "bookmarkEnd") \
    X(bookmarkStart, "bookmarkStart") \
    X(borderbottom, "borderbottom") \
    X(borderleft, "borderleft") \
    X(borderright, "borderright") \
    X(bordertop, "bordertop") \
    X(bottom, "bottom") \
    X(br, "br") \
    X(cNvGraphicFramePr, "cNvGraphicFramePr") \
    X(cNvPicPr, "cNvPicPr") \
    X(cNvPr, "cNvPr") \
    X(calcOnExit, "calcOnExit") \
    X(cantSplit, "cantSplit") \
    X(caps, "caps") \
    X(cellDel, "cellDel") \
    X(cellIns, "cellIns") \
    X(charset, "charset") \
    X(checkBox, "checkBox") \
    X(checked, "checked") \
    X(clrScheme, "clrScheme") \
    X(clrSchemeMapping, "clrSchemeMapping") \
    X(cnfStyle, "cnfStyle") \
    X(col, "col") \
    X(color, "color") \
    X(cols, "cols") \
    X(commentRangeEnd, "commentRangeEnd") \
    X(commentRangeStart, "commentRangeStart") \
    X(comp, "comp") \
    X(compat, "compat") \
    X(contextualSpacing, "contextualSpacing") \
    X(coreProperties, "coreProperties") \
    X(cr, "cr") \
    X(cs, "cs") \
    X(curve, "curve") \
    X(customXml, "customXml") \
    X(customXmlDelRangeEnd, "customXmlDelRangeEnd") \
    X(customXmlDelRangeStart, "customXmlDelRangeStart") \
    X(customXmlInsRangeEnd, "customXmlInsRangeEnd") \
    X(customXmlInsRangeStart, "customXmlInsRangeStart") \
    X(customXmlMoveFromRangeEnd, "customXmlMoveFromRangeEnd") \
    X(customXmlMoveFromRangeStart, "customXmlMoveFromRangeStart") \
    X(customXmlMoveToRangeEnd, "customXmlMoveToRangeEnd") \
    X(customXmlMoveToRangeStart, "customXmlMoveToRangeStart") \
    X(customXmlPr, "customXmlPr") \
    X(ddList, "ddList") \
    X(default_, "default") \
    X(defaultTabStop, "defaultTabStop") \
    X(del, "del") \
    X(diagram, "diagram") \
    X(displayBackgroundShape, "displayBackgroundShape") \
    X(dk1, "dk1") \
    X(dk2, "dk2") \
    X(docDefaults, "docDefaults") \
    X(docPartBody, "docPartBody") \
    X(docPr, "docPr") \
    X(document, "document") \
    X(drawing, "drawing") \
    X(dstrike, "dstrike") \
    X(ea, "ea") \
    X(effectExtent, "effectExtent") \
    X(enabled, "enabled") \
    X(entryMacro, "entryMacro") \
    X(exitMacro, "exitMacro") \
    X(ext, "ext") \
    X(extLst, "extLst") \
    X(extent, "extent") \
    X(f, "f") \
    X(family, "family") \
    X(ffData, "ffData") \
    X(fill, "fill") \
    X(fillRect, "fillRect") \
    X(fldChar, "fldChar") \
    X(fldData, "fldData") \
    X(fldSimple, "fldSimple") \
    X(folHlink, "folHlink") \
    X(font, "font") \
    X(fontScheme, "fontScheme") \
    X(fonts, "fonts") \
    X(footerReference, "footerReference") \
    X(format, "format") \
    X(formulas, "formulas") \
    X(framePr, "framePr") \
    X(ftr, "ftr") \
    X(gamma, "gamma") \
    X(graphic, "graphic") \
    X(graphicData, "graphicData") \
    X(graphicFrameLocks, "graphicFrameLocks") \
    X(gray, "gray") \
    X(green, "green") \
    X(greenMod, "greenMod") \
    X(greenOff, "greenOff") \
    X(gridAfter, "gridAfter") \
    X(gridBefore, "gridBefore") \
    X(gridCol, "gridCol") \
    X(gridSpan, "gridSpan") \
    X(group, "group") \
    X(hMerge, "hMerge") \
    X(hdr, "hdr") \
    X(headerReference, "headerReference") \
    X(helpText, "helpText") \
    X(highlight, "highlight") \
    X(hlink, "hlink") \
    X(hlinkClick, "hlinkClick") \
    X(hslClr, "hslClr") \
    X(hue, "hue") \
    X(hueMod, "hueMod") \
    X(hueOff, "hueOff") \
    X(hyperlink, "hyperlink") \
    X(i, "i") \
    X(iCs, "iCs") \
    X(ilvl, "ilvl") \
    X(image, "image") \
    X(imagedata, "imagedata") \
    X(ind, "ind") \
    X(inline_, "inline") \
    X(ins, "ins") \
    X(insideH, "insideH") \
    X(insideV, "insideV") \
    X(instrText, "instrText") \
    X(inv, "inv") \
    X(invGamma, "invGamma") \
    X(isLgl, "isLgl") \
    X(jc, "jc") \
    X(keepLines, "keepLines") \
    X(keepNext, "keepNext") \
    X(lang, "lang") \
    X(latentStyles, "latentStyles") \
    X(latin, "latin") \
    X(left, "left") \
    X(legacy, "legacy") \
    X(line, "line") \
    X(lineTo, "lineTo") \
    X(link, "link") \
    X(listEntry, "listEntry") \
    X(lock, "lock") \
    X(lt1, "lt1") \
    X(lt2, "lt2") \
    X(lum, "lum") \
    X(lumMod, "lumMod") \
    X(lumOff, "lumOff") \
    X(lvl, "lvl") \
    X(lvlJc, "lvlJc") \
    X(lvlOverride, "lvlOverride") \
    X(lvlRestart, "lvlRestart") \
    X(lvlText, "lvlText") \
    X(majorFont, "majorFont") \
    X(maxLength, "maxLength") \
    X(minorFont, "minorFont") \
    X(moveFrom, "moveFrom") \
    X(moveFromRangeEnd, "moveFromRangeEnd") \
    X(moveFromRangeStart, "moveFromRangeStart") \
    X(moveTo, "moveTo") \
    X(moveToRangeEnd, "moveToRangeEnd") \
    X(moveToRangeStart, "moveToRangeStart") \
    X(multiLevelType, "multiLevelType") \
    X(name, "name") \
    X(next, "next") \
    X(noBreakHyphen, "noBreakHyphen") \
    X(noTabHangInd, "noTabHangInd") \
    X(num, "num") \
    X(numFmt, "numFmt") \
    X(numId, "numId") \
    X(numPr, "numPr") \
    X(numStyleLink, "numStyleLink") \
    X(numbering, "numbering") \
    X(nvPicPr, "nvPicPr") \
    X(object, "object") \
    X(off, "off") \
    X(oval, "oval") \
    X(p, "p") \
    X(pBdr, "pBdr") \
    X(pPr, "pPr") \
    X(pPrDefault, "pPrDefault") \
    X(pStyle, "pStyle") \
    X(pageBreakBefore, "pageBreakBefore") \
    X(path, "path") \
    X(permEnd, "permEnd") \
    X(permStart, "permStart") \
    X(pgMar, "pgMar") \
    X(pgNumType, "pgNumType") \
    X(pgSz, "pgSz") \
    X(pic, "pic") \
    X(picLocks, "picLocks") \
    X(pict, "pict") \
    X(pitch, "pitch") \
    X(polyline, "polyline") \
    X(posOffset, "posOffset") \
    X(position, "position") \
    X(positionH, "positionH") \
    X(positionV, "positionV") \
    X(proofErr, "proofErr") \
    X(prstClr, "prstClr") \
    X(prstGeom, "prstGeom") \
    X(ptab, "ptab") \
    X(qFormat, "qFormat") \
    X(r, "r") \
    X(rFonts, "rFonts") \
    X(rPr, "rPr") \
    X(rPrDefault, "rPrDefault") \
    X(rStyle, "rStyle") \
    X(rect, "rect") \
    X(red, "red") \
    X(redMod, "redMod") \
    X(redOff, "redOff") \
    X(result, "result") \
    X(right, "right") \
    X(roundrect, "roundrect") \
    X(ruby, "ruby") \
    X(rubyBase, "rubyBase") \
    X(sat, "sat") \
    X(satMod, "satMod") \
    X(satOff, "satOff") \
    X(schemeClr, "schemeClr") \
    X(scrgbClr, "scrgbClr") \
    X(sdt, "sdt") \
    X(sdtContent, "sdtContent") \
    X(sectPr, "sectPr") \
    X(settings, "settings") \
    X(shade, "shade") \
    X(shape, "shape") \
    X(shapetype, "shapetype") \
    X(shd, "shd") \
    X(sig, "sig") \
    X(simplePos, "simplePos") \
    X(size, "size") \
    X(sizeAuto, "sizeAuto") \
    X(smartTag, "smartTag") \
    X(smartTagPr, "smartTagPr") \
    X(softHyphen, "softHyphen") \
    X(spPr, "spPr") \
    X(spacing, "spacing") \
    X(specVanish, "specVanish") \
    X(srgbClr, "srgbClr") \
    X(start, "start") \
    X(startOverride, "startOverride") \
    X(statusText, "statusText") \
    X(stretch, "stretch") \
    X(strike, "strike") \
    X(stroke, "stroke") \
    X(style, "style") \
    X(styleLink, "styleLink") \
    X(styles, "styles") \
    X(subDoc, "subDoc") \
    X(suff, "suff") \
    X(sym, "sym") \
    X(sysClr, "sysClr") \
    X(sz, "sz") \
    X(szCs, "szCs") \
    X(t, "t") \
    X(tab, "tab") \
    X(tabs, "tabs") \
    X(tbl, "tbl") \
    X(tblBorders, "tblBorders") \
    X(tblCellMar, "tblCellMar") \
    X(tblGrid, "tblGrid") \
    X(tblInd, "tblInd") \
    X(tblLayout, "tblLayout") \
    X(tblLook, "tblLook") \
    X(tblPr, "tblPr") \
    X(tblPrEx, "tblPrEx") \
    X(tblStyle, "tblStyle") \
    X(tblStyleColBandSize, "tblStyleColBandSize") \
    X(tblStylePr, "tblStylePr") \
    X(tblStyleRowBandSize, "tblStyleRowBandSize") \
    X(tblW, "tblW") \
    X(tc, "tc") \
    X(tcBorders, "tcBorders") \
    X(tcMar, "tcMar") \
    X(tcPr, "tcPr") \
    X(tcW, "tcW") \
    X(textInput, "textInput") \
    X(textbox, "textbox") \
    X(theme, "theme") \
    X(themeElements, "themeElements") \
    X(tint, "tint") \
    X(title, "title") \
    X(titlePg, "titlePg") \
    X(tl2br, "tl2br") \
    X(top, "top") \
    X(tr, "tr") \
    X(tr2bl, "tr2bl") \
    X(trHeight, "trHeight") \
    X(trPr, "trPr") \
    X(txbxContent, "txbxContent") \
    X(type, "type") \
    X(u, "u") \
    X(vAlign, "vAlign") \
    X(vMerge, "vMerge") \
    X(vanish, "vanish") \
    X(vertAlign, "vertAlign") \
    X(wAfter, "wAfter") \
    X(wBefore, "wBefore") \
    X(widowControl, "widowControl") \
    X(wrap, "wrap") \
    X(wrapNone, "wrapNone") \
    X(wrapPolygon, "wrapPolygon") \
    X(wrapSquare, "wrapSquare") \
    X(wrapThrough, "wrapThrough") \
    X(wrapTight, "wrapTight") \
    X(wrapTopAndBottom, "wrapTopAndBottom") \
    X(xfrm, "xfrm")

// Attribute local names, for every namespace together.
#define VK15_ATTRIBUTE_NAMES(X) \
    X(ContentType, "ContentType") \
    X(DrawAspect, "DrawAspect") \
    X(Extension, "Extension") \
    X(Id, "Id") \
    X(ObjectID, "ObjectID") \
    X(PartName, "PartName") \
    X(ProgID, "ProgID") \
    X(Requires, "Requires") \
    X(ShapeID, "ShapeID") \
    X(Target, "Target") \
    X(TargetMode, "TargetMode") \
    X(Type, "Type") \
    X(abstractNumId, "abstractNumId") \
    X(accent1, "accent1") \
    X(accent2, "accent2") \
    X(accent3, "accent3") \
    X(accent4, "accent4") \
    X(accent5, "accent5") \
    X(accent6, "accent6") \
    X(adj, "adj") \
    X(after, "after") \
    X(afterAutospacing, "afterAutospacing") \
    X(afterLines, "afterLines") \
    X(allowOverlap, "allowOverlap") \
    X(allowincell, "allowincell") \
    X(allowoverlap, "allowoverlap") \
    X(alt, "alt") \
    X(althref, "althref") \
    X(anchor, "anchor") \
    X(ascii, "ascii") \
    X(asciiTheme, "asciiTheme") \
    X(aspectratio, "aspectratio") \
    X(b, "b") \
    X(before, "before") \
    X(beforeAutospacing, "beforeAutospacing") \
    X(beforeLines, "beforeLines") \
    X(behindDoc, "behindDoc") \
    X(bg1, "bg1") \
    X(bg2, "bg2") \
    X(bidi, "bidi") \
    X(bilevel, "bilevel") \
    X(blacklevel, "blacklevel") \
    X(borderbottomcolor, "borderbottomcolor") \
    X(borderleftcolor, "borderleftcolor") \
    X(borderrightcolor, "borderrightcolor") \
    X(bordertopcolor, "bordertopcolor") \
    X(bottom, "bottom") \
    X(bullet, "bullet") \
    X(button, "button") \
    X(bwmode, "bwmode") \
    X(bwnormal, "bwnormal") \
    X(bwpure, "bwpure") \
    X(char_, "char") \
    X(charset, "charset") \
    X(chromakey, "chromakey") \
    X(class_, "class") \
    X(clear, "clear") \
    X(clip, "clip") \
    X(cliptowrap, "cliptowrap") \
    X(code, "code") \
    X(color, "color") \
    X(connectortype, "connectortype") \
    X(connecttype, "connecttype") \
    X(coordorigin, "coordorigin") \
    X(coordsize, "coordsize") \
    X(cropbottom, "cropbottom") \
    X(cropleft, "cropleft") \
    X(cropright, "cropright") \
    X(croptop, "croptop") \
    X(cs, "cs") \
    X(csb0, "csb0") \
    X(csb1, "csb1") \
    X(cstheme, "cstheme") \
    X(customStyle, "customStyle") \
    X(cx, "cx") \
    X(cy, "cy") \
    X(default_, "default") \
    X(descr, "descr") \
    X(detectmouseclick, "detectmouseclick") \
    X(dgmlayout, "dgmlayout") \
    X(dgmlayoutmru, "dgmlayoutmru") \
    X(dgmnodekind, "dgmnodekind") \
    X(dirty, "dirty") \
    X(distB, "distB") \
    X(distL, "distL") \
    X(distR, "distR") \
    X(distT, "distT") \
    X(docLocation, "docLocation") \
    X(doubleclicknotify, "doubleclicknotify") \
    X(dxaOrig, "dxaOrig") \
    X(dyaOrig, "dyaOrig") \
    X(eastAsia, "eastAsia") \
    X(eastAsiaTheme, "eastAsiaTheme") \
    X(editas, "editas") \
    X(embed, "embed") \
    X(embosscolor, "embosscolor") \
    X(eqn, "eqn") \
    X(equalWidth, "equalWidth") \
    X(equationxml, "equationxml") \
    X(ext, "ext") \
    X(extrusionok, "extrusionok") \
    X(fill, "fill") \
    X(fillcolor, "fillcolor") \
    X(filled, "filled") \
    X(firstLine, "firstLine") \
    X(fldCharType, "fldCharType") \
    X(fldLock, "fldLock") \
    X(fmt, "fmt") \
    X(followedHyperlink, "followedHyperlink") \
    X(font, "font") \
    X(footer, "footer") \
    X(forcedash, "forcedash") \
    X(gain, "gain") \
    X(gamma, "gamma") \
    X(gfxdata, "gfxdata") \
    X(gradientshapeok, "gradientshapeok") \
    X(grayscale, "grayscale") \
    X(grouping, "grouping") \
    X(gutter, "gutter") \
    X(h, "h") \
    X(hAnchor, "hAnchor") \
    X(hAnsi, "hAnsi") \
    X(hAnsiTheme, "hAnsiTheme") \
    X(hRule, "hRule") \
    X(hanging, "hanging") \
    X(header, "header") \
    X(hidden, "hidden") \
    X(hint, "hint") \
    X(hr, "hr") \
    X(hralign, "hralign") \
    X(href, "href") \
    X(hrnoshade, "hrnoshade") \
    X(hrpct, "hrpct") \
    X(hrstd, "hrstd") \
    X(hue, "hue") \
    X(hyperlink, "hyperlink") \
    X(id, "id") \
    X(ilvl, "ilvl") \
    X(inset, "inset") \
    X(insetmode, "insetmode") \
    X(insetpen, "insetpen") \
    X(instr, "instr") \
    X(joinstyle, "joinstyle") \
    X(l, "l") \
    X(lastClr, "lastClr") \
    X(layoutInCell, "layoutInCell") \
    X(left, "left") \
    X(legacy, "legacy") \
    X(legacyIndent, "legacyIndent") \
    X(legacySpace, "legacySpace") \
    X(line, "line") \
    X(lineRule, "lineRule") \
    X(link, "link") \
    X(locked, "locked") \
    X(lum, "lum") \
    X(movie, "movie") \
    X(name, "name") \
    X(noMove, "noMove") \
    X(noResize, "noResize") \
    X(num, "num") \
    X(numId, "numId") \
    X(ole, "ole") \
    X(oleicon, "oleicon") \
    X(oleid, "oleid") \
    X(on, "on") \
    X(oned, "oned") \
    X(opacity, "opacity") \
    X(orient, "orient") \
    X(path, "path") \
    X(pict, "pict") \
    X(pitchFamily, "pitchFamily") \
    X(pos, "pos") \
    X(position, "position") \
    X(preferrelative, "preferrelative") \
    X(print, "print") \
    X(prst, "prst") \
    X(r, "r") \
    X(recolortarget, "recolortarget") \
    X(regroupid, "regroupid") \
    X(relativeFrom, "relativeFrom") \
    X(relativeHeight, "relativeHeight") \
    X(relid, "relid") \
    X(right, "right") \
    X(rotation, "rotation") \
    X(sat, "sat") \
    X(script, "script") \
    X(selection, "selection") \
    X(sep, "sep") \
    X(simplePos, "simplePos") \
    X(space, "space") \
    X(spid, "spid") \
    X(spt, "spt") \
    X(src, "src") \
    X(start, "start") \
    X(strokecolor, "strokecolor") \
    X(stroked, "stroked") \
    X(strokeweight, "strokeweight") \
    X(style, "style") \
    X(styleId, "styleId") \
    X(sz, "sz") \
    X(t, "t") \
    X(t1, "t1") \
    X(t2, "t2") \
    X(tablelimits, "tablelimits") \
    X(tableproperties, "tableproperties") \
    X(target, "target") \
    X(tentative, "tentative") \
    X(text, "text") \
    X(tgtFrame, "tgtFrame") \
    X(themeColor, "themeColor") \
    X(themeFill, "themeFill") \
    X(themeFillShade, "themeFillShade") \
    X(themeFillTint, "themeFillTint") \
    X(themeShade, "themeShade") \
    X(themeTint, "themeTint") \
    X(title, "title") \
    X(tooltip, "tooltip") \
    X(top, "top") \
    X(type, "type") \
    X(typeface, "typeface") \
    X(uri, "uri") \
    X(usb0, "usb0") \
    X(usb1, "usb1") \
    X(usb2, "usb2") \
    X(usb3, "usb3") \
    X(userdrawn, "userdrawn") \
    X(userhidden, "userhidden") \
    X(val, "val") \
    X(w, "w") \
    X(width, "width") \
    X(wrapText, "wrapText") \
    X(wrapcoords, "wrapcoords") \
    X(x, "x") \
    X(xAlign, "xAlign") \
    X(xmlns, "xmlns") \
    X(y, "y")

// Namespace URIs with their prefixes (empty for the namespaces that have none).
#define VK15_NAMESPACES(X) \
    X(DcmiType, "http://purl.org/dc/dcmitype/", "dcmitype") \
    X(DublinCore, "http://purl.org/dc/elements/1.1/", "dc") \
    X(DcTerms, "http://purl.org/dc/terms/", "dcterms") \
    X(DrawingMain, "http://schemas.openxmlformats.org/drawingml/2006/main", "a") \
    X(DrawingPicture, "http://schemas.openxmlformats.org/drawingml/2006/picture", "pic") \
    X(WordDrawing, "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp") \
    X(MarkupCompatibility, "http://schemas.openxmlformats.org/markup-compatibility/2006", "") \
    X(VariantTypes, "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", "vt") \
    X(ExtendedProperties, "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", "") \
    X(Math, "http://schemas.openxmlformats.org/officeDocument/2006/math", "") \
    X(Relationships, "http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r") \
    X(SharedTypes, "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes", "s") \
    X(ContentTypes, "http://schemas.openxmlformats.org/package/2006/content-types", "") \
    X(DigitalSignature, "http://schemas.openxmlformats.org/package/2006/digital-signature", "") \
    X(CoreProperties, "http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp") \
    X(PackageRelationships, "http://schemas.openxmlformats.org/package/2006/relationships", "") \
    X(SchemaLibrary, "http://schemas.openxmlformats.org/schemaLibrary/2006/main", "") \
    X(WordMain, "http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w") \
    X(XmlSchemaInstance, "http://www.w3.org/2001/XMLSchema-instance", "xsi") \
    X(Xml, "http://www.w3.org/XML/1998/namespace", "xml") \
    X(OfficeExcel, "urn:schemas-microsoft-com:office:excel", "") \
    X(Office, "urn:schemas-microsoft-com:office:office", "o") \
    X(OfficePowerPoint, "urn:schemas-microsoft-com:office:powerpoint", "") \
    X(OfficeWord, "urn:schemas-microsoft-com:office:word", "w10") \
    X(Vml, "urn:schemas-microsoft-com:vml", "v")

// Relationship types: what follows the schema base in each type URI.
#define VK15_RELATIONSHIP_TYPES(X) \
    X(aFChunk, "officeDocument/2006/relationships/aFChunk") \
    X(attachedTemplate, "officeDocument/2006/relationships/attachedTemplate") \
    X(audio, "officeDocument/2006/relationships/audio") \
    X(calcChain, "officeDocument/2006/relationships/calcChain") \
    X(chart, "officeDocument/2006/relationships/chart") \
    X(chartUserShapes, "officeDocument/2006/relationships/chartUserShapes") \
    X(chartsheet, "officeDocument/2006/relationships/chartsheet") \
    X(commentAuthors, "officeDocument/2006/relationships/commentAuthors") \
    X(comments, "officeDocument/2006/relationships/comments") \
    X(connections, "officeDocument/2006/relationships/connections") \
    X(control, "officeDocument/2006/relationships/control") \
    X(customProperties, "officeDocument/2006/relationships/custom-properties") \
    X(customProperty, "officeDocument/2006/relationships/customProperty") \
    X(customXml, "officeDocument/2006/relationships/customXml") \
    X(customXmlProps, "officeDocument/2006/relationships/customXmlProps") \
    X(diagramColors, "officeDocument/2006/relationships/diagramColors") \
    X(diagramData, "officeDocument/2006/relationships/diagramData") \
    X(diagramLayout, "officeDocument/2006/relationships/diagramLayout") \
    X(diagramQuickStyle, "officeDocument/2006/relationships/diagramQuickStyle") \
    X(dialogsheet, "officeDocument/2006/relationships/dialogsheet") \
    X(drawing, "officeDocument/2006/relationships/drawing") \
    X(endnotes, "officeDocument/2006/relationships/endnotes") \
    X(extendedProperties, "officeDocument/2006/relationships/extended-properties") \
    X(externalLink, "officeDocument/2006/relationships/externalLink") \
    X(externalLinkPath, "officeDocument/2006/relationships/externalLinkPath") \
    X(font, "officeDocument/2006/relationships/font") \
    X(fontTable, "officeDocument/2006/relationships/fontTable") \
    X(footer, "officeDocument/2006/relationships/footer") \
    X(footnotes, "officeDocument/2006/relationships/footnotes") \
    X(frame, "officeDocument/2006/relationships/frame") \
    X(glossaryDocument, "officeDocument/2006/relationships/glossaryDocument") \
    X(handoutMaster, "officeDocument/2006/relationships/handoutMaster") \
    X(header, "officeDocument/2006/relationships/header") \
    X(htmlPubSaveAs, "officeDocument/2006/relationships/htmlPubSaveAs") \
    X(hyperlink, "officeDocument/2006/relationships/hyperlink") \
    X(image, "officeDocument/2006/relationships/image") \
    X(mailMergeHeaderSource, "officeDocument/2006/relationships/mailMergeHeaderSource") \
    X(mailMergeSource, "officeDocument/2006/relationships/mailMergeSource") \
    X(coreProperties, "officeDocument/2006/relationships/metadata/core-properties") \
    X(notesMaster, "officeDocument/2006/relationships/notesMaster") \
    X(notesSlide, "officeDocument/2006/relationships/notesSlide") \
    X(numbering, "officeDocument/2006/relationships/numbering") \
    X(officeDocument, "officeDocument/2006/relationships/officeDocument") \
    X(oleObject, "officeDocument/2006/relationships/oleObject") \
    X(package, "officeDocument/2006/relationships/package") \
    X(pivotCacheDefinition, "officeDocument/2006/relationships/pivotCacheDefinition") \
    X(pivotTable, "officeDocument/2006/relationships/pivotTable") \
    X(presProps, "officeDocument/2006/relationships/presProps") \
    X(printerSettings, "officeDocument/2006/relationships/printerSettings") \
    X(queryTable, "officeDocument/2006/relationships/queryTable") \
    X(revisionHeaders, "officeDocument/2006/relationships/revisionHeaders") \
    X(revisionLog, "officeDocument/2006/relationships/revisionLog") \
    X(settings, "officeDocument/2006/relationships/settings") \
    X(sharedStrings, "officeDocument/2006/relationships/sharedStrings") \
    X(sheetMetadata, "officeDocument/2006/relationships/sheetMetadata") \
    X(slide, "officeDocument/2006/relationships/slide") \
    X(slideLayout, "officeDocument/2006/relationships/slideLayout") \
    X(slideMaster, "officeDocument/2006/relationships/slideMaster") \
    X(slideUpdateInfo, "officeDocument/2006/relationships/slideUpdateInfo") \
    X(slideUpdateUrl, "officeDocument/2006/relationships/slideUpdateUrl") \
    X(pivotCacheRecords, "officeDocument/2006/relationships/spreadsheetml/pivotCacheRecords") \
    X(styles, "officeDocument/2006/relationships/styles") \
    X(subDocument, "officeDocument/2006/relationships/subDocument") \
    X(table, "officeDocument/2006/relationships/table") \
    X(tableSingleCells, "officeDocument/2006/relationships/tableSingleCells") \
    X(tableStyles, "officeDocument/2006/relationships/tableStyles") \
    X(tags, "officeDocument/2006/relationships/tags") \
    X(theme, "officeDocument/2006/relationships/theme") \
    X(themeOverride, "officeDocument/2006/relationships/themeOverride") \
    X(transform, "officeDocument/2006/relationships/transform") \
    X(usernames, "officeDocument/2006/relationships/usernames") \
    X(video, "officeDocument/2006/relationships/video") \
    X(viewProps, "officeDocument/2006/relationships/viewProps") \
    X(vmlDrawing, "officeDocument/2006/relationships/vmlDrawing") \
    X(volatileDependencies, "officeDocument/2006/relationships/volatileDependencies") \
    X(webSettings, "officeDocument/2006/relationships/webSettings") \
    X(worksheet, "officeDocument/2006/relationships/worksheet") \
    X(xmlMaps, "officeDocument/2006/relationships/xmlMaps") \
    X(signatureCertificate, "package/2006/relationships/digital-signature/certificate") \
    X(signatureOrigin, "package/2006/relationships/digital-signature/origin") \
    X(signature, "package/2006/relationships/digital-signature/signature") \
    X(packageCoreProperties, "package/2006/relationships/metadata/core-properties") \
    X(thumbnail, "package/2006/relationships/metadata/thumbnail")

// Content types (the first 45, sorted) and then the fixed part names (sorted among themselves).
#define VK15_CONTENT_TYPES(X) \
    X(Html, "application/html") \
    X(Rtf, "application/rtf") \
    X(Txt, "application/txt") \
    X(ActiveX, "application/vnd.ms-office.activeX") \
    X(ActiveXXml, "application/vnd.ms-office.activeX+xml") \
    X(MacroTemplateMain, "application/vnd.ms-word.template.macroEnabledTemplate.main+xml") \
    X(CustomProperties, "application/vnd.openxmlformats-officedocument.custom-properties+xml") \
    X(CustomXmlProperties, "application/vnd.openxmlformats-officedocument.customXmlProperties+xml") \
    X(Chart, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml") \
    X(DiagramColors, "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml") \
    X(DiagramData, "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml") \
    X(DiagramLayout, "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml") \
    X(DiagramStyle, "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml") \
    X(ExtendedProperties, "application/vnd.openxmlformats-officedocument.extended-properties+xml") \
    X(OleObject, "application/vnd.openxmlformats-officedocument.oleObject") \
    X(Theme, "application/vnd.openxmlformats-officedocument.theme+xml") \
    X(Comments, "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml") \
    X(Glossary, "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml") \
    X(DocumentMain, "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml") \
    X(Endnotes, "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml") \
    X(FontTable, "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml") \
    X(Footer, "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml") \
    X(Footnotes, "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml") \
    X(Header, "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml") \
    X(WordMain, "application/vnd.openxmlformats-officedocument.wordprocessingml.main+xml") \
    X(Numbering, "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml") \
    X(Settings, "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml") \
    X(Styles, "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml") \
    X(TemplateMain, "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml") \
    X(WebSettings, "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml") \
    X(CoreProperties, "application/vnd.openxmlformats-package.core-properties+xml") \
    X(SignatureCertificate, "application/vnd.openxmlformats-package.digital-signature-certificate") \
    X(SignatureOrigin, "application/vnd.openxmlformats-package.digital-signature-origin") \
    X(SignatureXml, "application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml") \
    X(Relationships, "application/vnd.openxmlformats-package.relationships+xml") \
    X(Xml, "application/xml") \
    X(Gif, "image/gif") \
    X(Jpeg, "image/jpeg") \
    X(Pict, "image/pict") \
    X(Png, "image/png") \
    X(Tiff, "image/tiff") \
    X(XBmp, "image/x-bmp") \
    X(Emf, "image/x-emf") \
    X(MsBmp, "image/x-ms-bmp") \
    X(Wmf, "image/x-wmf") \
    X(AppPart, "/docProps/app.xml") \
    X(CorePart, "/docProps/core.xml") \
    X(FontTablePart, "/word/fontTable.xml") \
    X(NumberingPart, "/word/numbering.xml") \
    X(StylesPart, "/word/styles.xml")

// VmlStyleProperty: property names inside a VML style attribute.
#define VK15_KW_VML_STYLE_PROPERTY(X) \
    X(height, "height") \
    X(left, "left") \
    X(margin_bottom, "margin-bottom") \
    X(margin_left, "margin-left") \
    X(margin_right, "margin-right") \
    X(margin_top, "margin-top") \
    X(mso_position_horizontal, "mso-position-horizontal") \
    X(mso_position_horizontal_relative, "mso-position-horizontal-relative") \
    X(mso_position_vertical, "mso-position-vertical") \
    X(mso_position_vertical_relative, "mso-position-vertical-relative") \
    X(mso_wrap_distance_bottom, "mso-wrap-distance-bottom") \
    X(mso_wrap_distance_left, "mso-wrap-distance-left") \
    X(mso_wrap_distance_right, "mso-wrap-distance-right") \
    X(mso_wrap_distance_top, "mso-wrap-distance-top") \
    X(mso_wrap_style, "mso-wrap-style") \
    X(position, "position") \
    X(top, "top") \
    X(visibility, "visibility") \
    X(width, "width") \
    X(z_index, "z-index")

// VmlStyleValue: keyword values inside a VML style attribute.
#define VK15_KW_VML_STYLE_VALUE(X) \
    X(absolute, "absolute") \
    X(auto_, "auto") \
    X(bottom, "bottom") \
    X(center, "center") \
    X(char_, "char") \
    X(hidden, "hidden") \
    X(inherit, "inherit") \
    X(inside, "inside") \
    X(left, "left") \
    X(line, "line") \
    X(margin, "margin") \
    X(none, "none") \
    X(outside, "outside") \
    X(page, "page") \
    X(relative, "relative") \
    X(right, "right") \
    X(square, "square") \
    X(static_, "static") \
    X(text, "text") \
    X(top, "top") \
    X(visible, "visible")

// VmlLengthUnit: length units inside a VML style attribute.
#define VK15_KW_VML_LENGTH_UNIT(X) \
    X(percent, "%") \
    X(cm, "cm") \
    X(em, "em") \
    X(ex, "ex") \
    X(in, "in") \
    X(mm, "mm") \
    X(pc, "pc") \
    X(pt, "pt") \
    X(px, "px")

// AnchorAlignH: horizontal alignment of an anchored drawing (wp:align in wp:positionH).
#define VK15_KW_ANCHOR_ALIGN_H(X) \
    X(center, "center") \
    X(inside, "inside") \
    X(left, "left") \
    X(outside, "outside") \
    X(right, "right")

// AnchorAlignV: vertical alignment of an anchored drawing (wp:align in wp:positionV).
#define VK15_KW_ANCHOR_ALIGN_V(X) \
    X(bottom, "bottom") \
    X(center, "center") \
    X(inside, "inside") \
    X(outside, "outside") \
    X(top, "top")

// BorderStyle: w:val of paragraph, table, cell and page borders.
#define VK15_KW_BORDER_STYLE(X) \
    X(apples, "apples") \
    X(archedScallops, "archedScallops") \
    X(babyPacifier, "babyPacifier") \
    X(babyRattle, "babyRattle") \
    X(balloons3Colors, "balloons3Colors") \
    X(balloonsHotAir, "balloonsHotAir") \
    X(basicBlackDashes, "basicBlackDashes") \
    X(basicBlackDots, "basicBlackDots") \
    X(basicBlackSquares, "basicBlackSquares") \
    X(basicThinLines, "basicThinLines") \
    X(basicWhiteDashes, "basicWhiteDashes") \
    X(basicWhiteDots, "basicWhiteDots") \
    X(basicWhiteSquares, "basicWhiteSquares") \
    X(basicWideInline, "basicWideInline") \
    X(basicWideMidline, "basicWideMidline") \
    X(basicWideOutline, "basicWideOutline") \
    X(bats, "bats") \
    X(birds, "birds") \
    X(birdsFlight, "birdsFlight") \
    X(cabins, "cabins") \
    X(cakeSlice, "cakeSlice") \
    X(candyCorn, "candyCorn") \
    X(celticKnotwork, "celticKnotwork") \
    X(certificateBanner, "certificateBanner") \
    X(chainLink, "chainLink") \
    X(champagneBottle, "champagneBottle") \
    X(checkedBarBlack, "checkedBarBlack") \
    X(checkedBarColor, "checkedBarColor") \
    X(checkered, "checkered") \
    X(christmasTree, "christmasTree") \
    X(circlesLines, "circlesLines") \
    X(circlesRectangles, "circlesRectangles") \
    X(classicalWave, "classicalWave") \
    X(clocks, "clocks") \
    X(compass, "compass") \
    X(confetti, "confetti") \
    X(confettiGrays, "confettiGrays") \
    X(confettiOutline, "confettiOutline") \
    X(confettiStreamers, "confettiStreamers") \
    X(confettiWhite, "confettiWhite") \
    X(cornerTriangles, "cornerTriangles") \
    X(couponCutoutDashes, "couponCutoutDashes") \
    X(couponCutoutDots, "couponCutoutDots") \
    X(crazyMaze, "crazyMaze") \
    X(creaturesButterfly, "creaturesButterfly") \
    X(creaturesFish, "creaturesFish") \
    X(creaturesInsects, "creaturesInsects") \
    X(creaturesLadyBug, "creaturesLadyBug") \
    X(crossStitch, "crossStitch") \
    X(cup, "cup") \
    X(dashDotStroked, "dashDotStroked") \
    X(dashSmallGap, "dashSmallGap") \
    X(dashed, "dashed") \
    X(decoArch, "decoArch") \
    X(decoArchColor, "decoArchColor") \
    X(decoBlocks, "decoBlocks") \
    X(diamondsGray, "diamondsGray") \
    X(dotDash, "dotDash") \
    X(dotDotDash, "dotDotDash") \
    X(dotted, "dotted") \
    X(double_, "double") \
    X(doubleD, "doubleD") \
    X(doubleDiamonds, "doubleDiamonds") \
    X(doubleWave, "doubleWave") \
    X(earth1, "earth1") \
    X(earth2, "earth2") \
    X(eclipsingSquares1, "eclipsingSquares1") \
    X(eclipsingSquares2, "eclipsingSquares2") \
    X(eggsBlack, "eggsBlack") \
    X(fans, "fans") \
    X(film, "film") \
    X(firecrackers, "firecrackers") \
    X(flowersBlockPrint, "flowersBlockPrint") \
    X(flowersDaisies, "flowersDaisies") \
    X(flowersModern1, "flowersModern1") \
    X(flowersModern2, "flowersModern2") \
    X(flowersPansy, "flowersPansy") \
    X(flowersRedRose, "flowersRedRose") \
    X(flowersRoses, "flowersRoses") \
    X(flowersTeacup, "flowersTeacup") \
    X(flowersTiny, "flowersTiny") \
    X(gems, "gems") \
    X(gingerbreadMan, "gingerbreadMan") \
    X(gradient, "gradient") \
    X(handmade1, "handmade1") \
    X(handmade2, "handmade2") \
    X(heartBalloon, "heartBalloon") \
    X(heartGray, "heartGray") \
    X(hearts, "hearts") \
    X(heebieJeebies, "heebieJeebies") \
    X(holly, "holly") \
    X(houseFunky, "houseFunky") \
    X(hypnotic, "hypnotic") \
    X(iceCreamCones, "iceCreamCones") \
    X(inset, "inset") \
    X(lightBulb, "lightBulb") \
    X(lightning1, "lightning1") \
    X(lightning2, "lightning2") \
    X(mapPins, "mapPins") \
    X(mapleLeaf, "mapleLeaf") \
    X(mapleMuffins, "mapleMuffins") \
    X(marquee, "marquee") \
    X(marqueeToothed, "marqueeToothed") \
    X(moons, "moons") \
    X(mosaic, "mosaic") \
    X(musicNotes, "musicNotes") \
    X(nil, "nil") \
    X(none, "none") \
    X(northwest, "northwest") \
    X(outset, "outset") \
    X(ovals, "ovals") \
    X(packages, "packages") \
    X(palmsBlack, "palmsBlack") \
    X(palmsColor, "palmsColor") \
    X(paperClips, "paperClips") \
    X(papyrus, "papyrus") \
    X(partyFavor, "partyFavor") \
    X(partyGlass, "partyGlass") \
    X(pencils, "pencils") \
    X(people, "people") \
    X(peopleHats, "peopleHats") \
    X(peopleWaving, "peopleWaving") \
    X(poinsettias, "poinsettias") \
    X(postageStamp, "postageStamp") \
    X(pumpkin1, "pumpkin1") \
    X(pushPinNote1, "pushPinNote1") \
    X(pushPinNote2, "pushPinNote2") \
    X(pyramids, "pyramids") \
    X(pyramidsAbove, "pyramidsAbove") \
    X(quadrants, "quadrants") \
    X(rings, "rings") \
    X(safari, "safari") \
    X(sawtooth, "sawtooth") \
    X(sawtoothGray, "sawtoothGray") \
    X(scaredCat, "scaredCat") \
    X(seattle, "seattle") \
    X(shadowedSquares, "shadowedSquares") \
    X(sharksTeeth, "sharksTeeth") \
    X(shorebirdTracks, "shorebirdTracks") \
    X(single, "single") \
    X(skyrocket, "skyrocket") \
    X(snowflakeFancy, "snowflakeFancy") \
    X(snowflakes, "snowflakes") \
    X(sombrero, "sombrero") \
    X(southwest, "southwest") \
    X(stars, "stars") \
    X(stars3d, "stars3d") \
    X(starsBlack, "starsBlack") \
    X(starsShadowed, "starsShadowed") \
    X(starsTop, "starsTop") \
    X(sun, "sun") \
    X(swirligig, "swirligig") \
    X(thick, "thick") \
    X(thickThinLargeGap, "thickThinLargeGap") \
    X(thickThinMediumGap, "thickThinMediumGap") \
    X(thickThinSmallGap, "thickThinSmallGap") \
    X(thinThickLargeGap, "thinThickLargeGap") \
    X(thinThickMediumGap, "thinThickMediumGap") \
    X(thinThickSmallGap, "thinThickSmallGap") \
    X(thinThickThinLargeGap, "thinThickThinLargeGap") \
    X(thinThickThinMediumGap, "thinThickThinMediumGap") \
    X(thinThickThinSmallGap, "thinThickThinSmallGap") \
    X(threeDEmboss, "threeDEmboss") \
    X(threeDEngrave, "threeDEngrave") \
    X(tornPaper, "tornPaper") \
    X(tornPaperBlack, "tornPaperBlack") \
    X(trees, "trees") \
    X(triangleParty, "triangleParty") \
    X(triangles, "triangles") \
    X(tribal1, "tribal1") \
    X(tribal2, "tribal2") \
    X(tribal3, "tribal3") \
    X(tribal4, "tribal4") \
    X(tribal5, "tribal5") \
    X(tribal6, "tribal6") \
    X(triple, "triple") \
    X(twistedLines1, "twistedLines1") \
    X(twistedLines2, "twistedLines2") \
    X(vine, "vine") \
    X(wave, "wave") \
    X(waveline, "waveline") \
    X(weavingAngles, "weavingAngles") \
    X(weavingBraid, "weavingBraid") \
    X(weavingRibbon, "weavingRibbon") \
    X(weavingStrips, "weavingStrips") \
    X(whiteFlowers, "whiteFlowers") \
    X(woodwork, "woodwork") \
    X(xIllusions, "xIllusions") \
    X(zanyTriangles, "zanyTriangles") \
    X(zigZag, "zigZag") \
    X(zigZagStitch, "zigZagStitch")

// VmlBorderType: type of the VML legacy borders (w10:bordertop and its siblings).
#define VK15_KW_VML_BORDER_TYPE(X) \
    X(HTMLInset, "HTMLInset") \
    X(HTMLOutset, "HTMLOutset") \
    X(dash, "dash") \
    X(dashDotDot, "dashDotDot") \
    X(dashDotStroked, "dashDotStroked") \
    X(dashedSmall, "dashedSmall") \
    X(dot, "dot") \
    X(dotDash, "dotDash") \
    X(double_, "double") \
    X(doubleWave, "doubleWave") \
    X(hairline, "hairline") \
    X(none, "none") \
    X(single, "single") \
    X(thick, "thick") \
    X(thickBetweenThin, "thickBetweenThin") \
    X(thickBetweenThinLarge, "thickBetweenThinLarge") \
    X(thickBetweenThinSmall, "thickBetweenThinSmall") \
    X(thickThin, "thickThin") \
    X(thickThinLarge, "thickThinLarge") \
    X(thickThinSmall, "thickThinSmall") \
    X(thinThick, "thinThick") \
    X(thinThickLarge, "thinThickLarge") \
    X(thinThickSmall, "thinThickSmall") \
    X(threeDEmboss, "threeDEmboss") \
    X(threeDEngrave, "threeDEngrave") \
    X(triple, "triple") \
    X(wave, "wave")

// BreakType: w:type of w:br.
#define VK15_KW_BREAK_TYPE(X) \
    X(column, "column") \
    X(page, "page") \
    X(textWrapping, "textWrapping")

// ColorMapValue: attribute values of w:clrSchemeMapping.
#define VK15_KW_COLOR_MAP_VALUE(X) \
    X(accent1, "accent1") \
    X(accent2, "accent2") \
    X(accent3, "accent3") \
    X(accent4, "accent4") \
    X(accent5, "accent5") \
    X(accent6, "accent6") \
    X(dark1, "dark1") \
    X(dark2, "dark2") \
    X(followedHyperlink, "followedHyperlink") \
    X(hyperlink, "hyperlink") \
    X(light1, "light1") \
    X(light2, "light2")

// VmlConnectType: VML o:connecttype.
#define VK15_KW_VML_CONNECT_TYPE(X) \
    X(custom, "custom") \
    X(none, "none") \
    X(rect, "rect") \
    X(segments, "segments")

// VmlEditAs: VML o:editas of a group.
#define VK15_KW_VML_EDIT_AS(X) \
    X(bullseye, "bullseye") \
    X(canvas, "canvas") \
    X(cycle, "cycle") \
    X(orgchart, "orgchart") \
    X(radial, "radial") \
    X(stacked, "stacked") \
    X(venn, "venn")

// VmlExt: VML v:ext.
#define VK15_KW_VML_EXT(X) \
    X(backwardCompatible, "backwardCompatible") \
    X(edit, "edit") \
    X(view, "view")

// FieldCharType: w:fldCharType.
#define VK15_KW_FIELD_CHAR_TYPE(X) \
    X(begin, "begin") \
    X(end, "end") \
    X(separate, "separate")

// FontFamily: w:family of a font.
#define VK15_KW_FONT_FAMILY(X) \
    X(auto_, "auto") \
    X(decorative, "decorative") \
    X(modern, "modern") \
    X(roman, "roman") \
    X(script, "script") \
    X(swiss, "swiss")

// FrameAnchor: w:hAnchor of w:framePr.
#define VK15_KW_FRAME_ANCHOR(X) \
    X(margin, "margin") \
    X(page, "page") \
    X(text, "text")

// HeaderFooterType: w:type of header and footer references.
#define VK15_KW_HEADER_FOOTER_TYPE(X) \
    X(default_, "default") \
    X(even, "even") \
    X(first, "first")

// HeightRule: w:hRule of w:trHeight.
#define VK15_KW_HEIGHT_RULE(X) \
    X(atLeast, "atLeast") \
    X(auto_, "auto") \
    X(exact, "exact")

// FontHint: w:hint of w:rFonts.
#define VK15_KW_FONT_HINT(X) \
    X(cs, "cs") \
    X(default_, "default") \
    X(eastAsia, "eastAsia")

// HelpTextType: w:type of a form field's w:helpText and w:statusText.
#define VK15_KW_HELP_TEXT_TYPE(X) \
    X(autoText, "autoText") \
    X(text, "text")

// VmlInsetMode: VML o:insetmode.
#define VK15_KW_VML_INSET_MODE(X) \
    X(auto_, "auto") \
    X(custom, "custom")

// Justification: w:val of w:jc.
#define VK15_KW_JUSTIFICATION(X) \
    X(both, "both") \
    X(center, "center") \
    X(distribute, "distribute") \
    X(highKashida, "highKashida") \
    X(left, "left") \
    X(lowKashida, "lowKashida") \
    X(mediumKashida, "mediumKashida") \
    X(numTab, "numTab") \
    X(right, "right") \
    X(thaiDistribute, "thaiDistribute")

// LevelSuffix: w:val of w:suff.
#define VK15_KW_LEVEL_SUFFIX(X) \
    X(nothing, "nothing") \
    X(space, "space") \
    X(tab, "tab")

// LineRule: w:lineRule of w:spacing.
#define VK15_KW_LINE_RULE(X) \
    X(atLeast, "atLeast") \
    X(auto_, "auto") \
    X(exact, "exact")

// MergeValue: w:val of w:vMerge and w:hMerge.
#define VK15_KW_MERGE_VALUE(X) \
    X(continue_, "continue") \
    X(restart, "restart")

// MultiLevelType: w:val of w:multiLevelType.
#define VK15_KW_MULTI_LEVEL_TYPE(X) \
    X(hybridMultilevel, "hybridMultilevel") \
    X(multilevel, "multilevel") \
    X(singleLevel, "singleLevel")

// NumberFormat: number formats (w:numFmt, w:fmt of w:pgNumType).
#define VK15_KW_NUMBER_FORMAT(X) \
    X(bullet, "bullet") \
    X(decimal, "decimal") \
    X(lowerLetter, "lowerLetter") \
    X(lowerRoman, "lowerRoman") \
    X(none, "none") \
    X(numberInDash, "numberInDash") \
    X(upperLetter, "upperLetter") \
    X(upperRoman, "upperRoman")

// OleDrawAspect: DrawAspect of o:OLEObject.
#define VK15_KW_OLE_DRAW_ASPECT(X) \
    X(Content, "Content") \
    X(Icon, "Icon")

// OleLinkType: Type of o:OLEObject.
#define VK15_KW_OLE_LINK_TYPE(X) \
    X(Embed, "Embed") \
    X(Link, "Link")

// OnOffValue: on/off values.
#define VK15_KW_ON_OFF_VALUE(X) \
    X(n0, "0") \
    X(n1, "1") \
    X(false_, "false") \
    X(off, "off") \
    X(on, "on") \
    X(true_, "true")

// PageOrientation: w:orient of w:pgSz.
#define VK15_KW_PAGE_ORIENTATION(X) \
    X(landscape, "landscape") \
    X(portrait, "portrait")

// FontPitch: w:val of a font's w:pitch.
#define VK15_KW_FONT_PITCH(X) \
    X(default_, "default") \
    X(fixed, "fixed") \
    X(variable, "variable")

// RelativeFromH: relativeFrom of wp:positionH.
#define VK15_KW_RELATIVE_FROM_H(X) \
    X(character, "character") \
    X(column, "column") \
    X(insideMargin, "insideMargin") \
    X(leftMargin, "leftMargin") \
    X(margin, "margin") \
    X(outsideMargin, "outsideMargin") \
    X(page, "page") \
    X(rightMargin, "rightMargin")

// RelativeFromV: relativeFrom of wp:positionV.
#define VK15_KW_RELATIVE_FROM_V(X) \
    X(bottomMargin, "bottomMargin") \
    X(insideMargin, "insideMargin") \
    X(line, "line") \
    X(margin, "margin") \
    X(outsideMargin, "outsideMargin") \
    X(page, "page") \
    X(paragraph, "paragraph") \
    X(topMargin, "topMargin")

// SectionBreakType: w:val of a section's w:type.
#define VK15_KW_SECTION_BREAK_TYPE(X) \
    X(continuous, "continuous") \
    X(evenPage, "evenPage") \
    X(nextColumn, "nextColumn") \
    X(nextPage, "nextPage") \
    X(oddPage, "oddPage")

// VmlShapeKind: VML shape kinds written for pictures.
#define VK15_KW_VML_SHAPE_KIND(X) \
    X(ellipse, "ellipse") \
    X(rect, "rect")

// ShadingPattern: w:val of w:shd.
#define VK15_KW_SHADING_PATTERN(X) \
    X(clear, "clear") \
    X(diagCross, "diagCross") \
    X(diagStripe, "diagStripe") \
    X(horzCross, "horzCross") \
    X(horzStripe, "horzStripe") \
    X(nil, "nil") \
    X(pct10, "pct10") \
    X(pct12, "pct12") \
    X(pct15, "pct15") \
    X(pct20, "pct20") \
    X(pct25, "pct25") \
    X(pct30, "pct30") \
    X(pct35, "pct35") \
    X(pct37, "pct37") \
    X(pct40, "pct40") \
    X(pct45, "pct45") \
    X(pct5, "pct5") \
    X(pct50, "pct50") \
    X(pct55, "pct55") \
    X(pct60, "pct60") \
    X(pct62, "pct62") \
    X(pct65, "pct65") \
    X(pct70, "pct70") \
    X(pct75, "pct75") \
    X(pct80, "pct80") \
    X(pct85, "pct85") \
    X(pct87, "pct87") \
    X(pct90, "pct90") \
    X(pct95, "pct95") \
    X(reverseDiagStripe, "reverseDiagStripe") \
    X(solid, "solid") \
    X(thinDiagCross, "thinDiagCross") \
    X(thinDiagStripe, "thinDiagStripe") \
    X(thinHorzCross, "thinHorzCross") \
    X(thinHorzStripe, "thinHorzStripe") \
    X(thinReverseDiagStripe, "thinReverseDiagStripe") \
    X(thinVertStripe, "thinVertStripe") \
    X(vertStripe, "vertStripe")

// VmlJoinStyle: VML joinstyle.
#define VK15_KW_VML_JOIN_STYLE(X) \
    X(bevel, "bevel") \
    X(miter, "miter") \
    X(round, "round")

// StyleType: w:type of a style.
#define VK15_KW_STYLE_TYPE(X) \
    X(character, "character") \
    X(numbering, "numbering") \
    X(paragraph, "paragraph") \
    X(table, "table")

// TabStopType: w:val of a tab stop.
#define VK15_KW_TAB_STOP_TYPE(X) \
    X(bar, "bar") \
    X(center, "center") \
    X(clear, "clear") \
    X(decimal, "decimal") \
    X(left, "left") \
    X(num, "num") \
    X(right, "right")

// TargetMode: TargetMode of a relationship.
#define VK15_KW_TARGET_MODE(X) \
    X(External, "External") \
    X(Internal, "Internal")

// TableLayoutType: w:type of w:tblLayout.
#define VK15_KW_TABLE_LAYOUT_TYPE(X) \
    X(autofit, "autofit") \
    X(fixed, "fixed")

// TableStyleCondition: w:type of w:tblStylePr.
#define VK15_KW_TABLE_STYLE_CONDITION(X) \
    X(band1Horz, "band1Horz") \
    X(band1Vert, "band1Vert") \
    X(band2Horz, "band2Horz") \
    X(band2Vert, "band2Vert") \
    X(firstCol, "firstCol") \
    X(firstRow, "firstRow") \
    X(lastCol, "lastCol") \
    X(lastRow, "lastRow") \
    X(neCell, "neCell") \
    X(nwCell, "nwCell") \
    X(seCell, "seCell") \
    X(swCell, "swCell") \
    X(wholeTable, "wholeTable")

// WidthType: w:type of table, cell and margin widths.
#define VK15_KW_WIDTH_TYPE(X) \
    X(auto_, "auto") \
    X(dxa, "dxa") \
    X(nil, "nil") \
    X(pct, "pct")

// ThemeFontRef: theme font references (w:asciiTheme and its siblings).
#define VK15_KW_THEME_FONT_REF(X) \
    X(majorAscii, "majorAscii") \
    X(majorBidi, "majorBidi") \
    X(majorEastAsia, "majorEastAsia") \
    X(majorHAnsi, "majorHAnsi") \
    X(minorAscii, "minorAscii") \
    X(minorBidi, "minorBidi") \
    X(minorEastAsia, "minorEastAsia") \
    X(minorHAnsi, "minorHAnsi")

// ThemeColor: theme colours (w:themeColor, w:themeFill).
#define VK15_KW_THEME_COLOR(X) \
    X(accent1, "accent1") \
    X(accent2, "accent2") \
    X(accent3, "accent3") \
    X(accent4, "accent4") \
    X(accent5, "accent5") \
    X(accent6, "accent6") \
    X(background1, "background1") \
    X(background2, "background2") \
    X(dark1, "dark1") \
    X(dark2, "dark2") \
    X(followedHyperlink, "followedHyperlink") \
    X(hyperlink, "hyperlink") \
    X(light1, "light1") \
    X(light2, "light2") \
    X(none, "none") \
    X(text1, "text1") \
    X(text2, "text2")

// VmlBool: VML true/false values.
#define VK15_KW_VML_BOOL(X) \
    X(f, "f") \
    X(false_, "false") \
    X(t, "t") \
    X(true_, "true")

// UnderlineType: w:val of w:u.
#define VK15_KW_UNDERLINE_TYPE(X) \
    X(dash, "dash") \
    X(dashDotDotHeavy, "dashDotDotHeavy") \
    X(dashDotHeavy, "dashDotHeavy") \
    X(dashLong, "dashLong") \
    X(dashLongHeavy, "dashLongHeavy") \
    X(dashedHeavy, "dashedHeavy") \
    X(dotDash, "dotDash") \
    X(dotDotDash, "dotDotDash") \
    X(dotted, "dotted") \
    X(dottedHeavy, "dottedHeavy") \
    X(double_, "double") \
    X(none, "none") \
    X(single, "single") \
    X(thick, "thick") \
    X(wave, "wave") \
    X(wavyDouble, "wavyDouble") \
    X(wavyHeavy, "wavyHeavy") \
    X(words, "words")

// VertAlignRun: w:val of w:vertAlign.
#define VK15_KW_VERT_ALIGN_RUN(X) \
    X(baseline, "baseline") \
    X(subscript, "subscript") \
    X(superscript, "superscript")

// CellVerticalAlign: w:val of w:vAlign.
#define VK15_KW_CELL_VERTICAL_ALIGN(X) \
    X(both, "both") \
    X(bottom, "bottom") \
    X(center, "center") \
    X(top, "top")

// WrapTextSide: wrapText of wp:wrapSquare and its siblings.
#define VK15_KW_WRAP_TEXT_SIDE(X) \
    X(bothSides, "bothSides") \
    X(largest, "largest") \
    X(left, "left") \
    X(right, "right")

// VmlWrapType: type of VML w10:wrap.
#define VK15_KW_VML_WRAP_TYPE(X) \
    X(none, "none") \
    X(square, "square") \
    X(through, "through") \
    X(tight, "tight") \
    X(topAndBottom, "topAndBottom")

// FrameXAlign: w:xAlign of w:framePr.
#define VK15_KW_FRAME_X_ALIGN(X) \
    X(center, "center") \
    X(inside, "inside") \
    X(left, "left") \
    X(outside, "outside") \
    X(right, "right")

// Every keyword list: its enum type and its name list.
#define VK15_KEYWORD_LISTS(K) \
    K(VmlStyleProperty, VK15_KW_VML_STYLE_PROPERTY) \
    K(VmlStyleValue, VK15_KW_VML_STYLE_VALUE) \
    K(VmlLengthUnit, VK15_KW_VML_LENGTH_UNIT) \
    K(AnchorAlignH, VK15_KW_ANCHOR_ALIGN_H) \
    K(AnchorAlignV, VK15_KW_ANCHOR_ALIGN_V) \
    K(BorderStyle, VK15_KW_BORDER_STYLE) \
    K(VmlBorderType, VK15_KW_VML_BORDER_TYPE) \
    K(BreakType, VK15_KW_BREAK_TYPE) \
    K(ColorMapValue, VK15_KW_COLOR_MAP_VALUE) \
    K(VmlConnectType, VK15_KW_VML_CONNECT_TYPE) \
    K(VmlEditAs, VK15_KW_VML_EDIT_AS) \
    K(VmlExt, VK15_KW_VML_EXT) \
    K(FieldCharType, VK15_KW_FIELD_CHAR_TYPE) \
    K(FontFamily, VK15_KW_FONT_FAMILY) \
    K(FrameAnchor, VK15_KW_FRAME_ANCHOR) \
    K(HeaderFooterType, VK15_KW_HEADER_FOOTER_TYPE) \
    K(HeightRule, VK15_KW_HEIGHT_RULE) \
    K(FontHint, VK15_KW_FONT_HINT) \
    K(HelpTextType, VK15_KW_HELP_TEXT_TYPE) \
    K(VmlInsetMode, VK15_KW_VML_INSET_MODE) \
    K(Justification, VK15_KW_JUSTIFICATION) \
    K(LevelSuffix, VK15_KW_LEVEL_SUFFIX) \
    K(LineRule, VK15_KW_LINE_RULE) \
    K(MergeValue, VK15_KW_MERGE_VALUE) \
    K(MultiLevelType, VK15_KW_MULTI_LEVEL_TYPE) \
    K(NumberFormat, VK15_KW_NUMBER_FORMAT) \
    K(OleDrawAspect, VK15_KW_OLE_DRAW_ASPECT) \
    K(OleLinkType, VK15_KW_OLE_LINK_TYPE) \
    K(OnOffValue, VK15_KW_ON_OFF_VALUE) \
    K(PageOrientation, VK15_KW_PAGE_ORIENTATION) \
    K(FontPitch, VK15_KW_FONT_PITCH) \
    K(RelativeFromH, VK15_KW_RELATIVE_FROM_H) \
    K(RelativeFromV, VK15_KW_RELATIVE_FROM_V) \
    K(SectionBreakType, VK15_KW_SECTION_BREAK_TYPE) \
    K(VmlShapeKind, VK15_KW_VML_SHAPE_KIND) \
    K(ShadingPattern, VK15_KW_SHADING_PATTERN) \
    K(VmlJoinStyle, VK15_KW_VML_JOIN_STYLE) \
    K(StyleType, VK15_KW_STYLE_TYPE) \
    K(TabStopType, VK15_KW_TAB_STOP_TYPE) \
    K(TargetMode, VK15_KW_TARGET_MODE) \
    K(TableLayoutType, VK15_KW_TABLE_LAYOUT_TYPE) \
    K(TableStyleCondition, VK15_KW_TABLE_STYLE_CONDITION) \
    K(WidthType, VK15_KW_WIDTH_TYPE) \
    K(ThemeFontRef, VK15_KW_THEME_FONT_REF) \
    K(ThemeColor, VK15_KW_THEME_COLOR) \
    K(VmlBool, VK15_KW_VML_BOOL) \
    K(UnderlineType, VK15_KW_UNDERLINE_TYPE) \
    K(VertAlignRun, VK15_KW_VERT_ALIGN_RUN) \
    K(CellVerticalAlign, VK15_KW_CELL_VERTICAL_ALIGN) \
    K(WrapTextSide, VK15_KW_WRAP_TEXT_SIDE) \
    K(VmlWrapType, VK15_KW_VML_WRAP_TYPE) \
    K(FrameXAlign, VK15_KW_FRAME_X_ALIGN)

// Highlight colours: COLORREF values; "none" holds the no-colour value.
#define VK15_HIGHLIGHT_COLORS(X) \
    X("black", 0x00000000) \
    X("blue", 0x00FF0000) \
    X("cyan", 0x00FFFF00) \
    X("darkBlue", 0x00800000) \
    X("darkCyan", 0x00808000) \
    X("darkGray", 0x00808080) \
    X("darkGreen", 0x00008000) \
    X("darkMagenta", 0x00800080) \
    X("darkRed", 0x00000080) \
    X("darkYellow", 0x00008080) \
    X("green", 0x0000FF00) \
    X("lightGray", 0x00C0C0C0) \
    X("magenta", 0x00FF00FF) \
    X("none", 0xFF000000) \
    X("red", 0x000000FF) \
    X("white", 0x00FFFFFF) \
    X("yellow", 0x0000FFFF)

// Preset colours: COLORREF values.
#define VK15_PRESET_COLORS(X) \
    X("aliceBlue", 0xFFF8F0) \
    X("antiqueWhite", 0xD7EBFA) \
    X("aqua", 0xFFFF00) \
    X("aquamarine", 0xD4FF7F) \
    X("azure", 0xFFFFF0) \
    X("beige", 0xDCF5F5) \
    X("bisque", 0xC4E4FF) \
    X("black", 0x000000) \
    X("blanchedAlmond", 0xCDEBFF) \
    X("blue", 0xFF0000) \
    X("blueViolet", 0xE22B8A) \
    X("brown", 0x2A2AA5) \
    X("burlyWood", 0x87B8DE) \
    X("cadetBlue", 0xA09E5F) \
    X("chartreuse", 0x00FF7F) \
    X("chocolate", 0x1E69D2) \
    X("coral", 0x507FFF) \
    X("cornflowerBlue", 0xED9564) \
    X("cornsilk", 0xDCF8FF) \
    X("crimson", 0x3C14DC) \
    X("cyan", 0xFFFF00) \
    X("deepPink", 0x9314FF) \
    X("deepSkyBlue", 0xFFBF00) \
    X("dimGray", 0x696969) \
    X("dkBlue", 0x8B0000) \
    X("dkCyan", 0x8B8B00) \
    X("dkGoldenrod", 0x0B86B8) \
    X("dkGray", 0xA9A9A9) \
    X("dkGreen", 0x006400) \
    X("dkKhaki", 0x6BB7BD) \
    X("dkMagenta", 0x8B008B) \
    X("dkOliveGreen", 0x2F6B55) \
    X("dkOrange", 0x008CFF) \
    X("dkOrchid", 0xCC3299) \
    X("dkRed", 0x00008B) \
    X("dkSalmon", 0x7A96E9) \
    X("dkSeaGreen", 0x8BBC8F) \
    X("dkSlateBlue", 0x8B3D48) \
    X("dkSlateGray", 0x4F4F2F) \
    X("dkTurquoise", 0xD1CE00) \
    X("dkViolet", 0xD30094) \
    X("dodgerBlue", 0xFF901E) \
    X("firebrick", 0x2222B2) \
    X("floralWhite", 0xF0FAFF) \
    X("forestGreen", 0x228B22) \
    X("fuchsia", 0xFF00FF) \
    X("gainsboro", 0xDCDCDC) \
    X("ghostWhite", 0xFFF8F8) \
    X("gold", 0x00D7FF) \
    X("goldenrod", 0x20A5DA) \
    X("gray", 0x808080) \
    X("green", 0x008000) \
    X("greenYellow", 0x2FFFAD) \
    X("honeydew", 0xF0FFF0) \
    X("hotPink", 0xB469FF) \
    X("indianRed", 0x5C5CCD) \
    X("indigo", 0x82004B) \
    X("ivory", 0xF0FFFF) \
    X("khaki", 0x8CE6F0) \
    X("lavender", 0xFAE6E6) \
    X("lavenderBlush", 0xF5F0FF) \
    X("lawnGreen", 0x00FC7C) \
    X("lemonChiffon", 0xCDFAFF) \
    X("lime", 0x00FF00) \
    X("limeGreen", 0x32CD32) \
    X("linen", 0xE6F0FA) \
    X("ltBlue", 0xE6D8AD) \
    X("ltCoral", 0x8080F0) \
    X("ltCyan", 0xFFFFE0) \
    X("ltGoldenrodYellow", 0x78FAFA) \
    X("ltGray", 0xD3D3D3) \
    X("ltGreen", 0x90EE90) \
    X("ltPink", 0xC1B6FF) \
    X("ltSalmon", 0x7AA0FF) \
    X("ltSeaGreen", 0xAAB220) \
    X("ltSkyBlue", 0xFACE87) \
    X("ltSlateGray", 0x998877) \
    X("ltSteelBlue", 0xDEC4B0) \
    X("ltYellow", 0xE0FFFF) \
    X("magenta", 0xFF00FF) \
    X("maroon", 0x000080) \
    X("medAquamarine", 0xAACD66) \
    X("medBlue", 0xCD0000) \
    X("medOrchid", 0xD355BA) \
    X("medPurple", 0xDB7093) \
    X("medSeaGreen", 0x71B33C) \
    X("medSlateBlue", 0xEE687B) \
    X("medSpringGreen", 0x9AFA00) \
    X("medTurquoise", 0xCCD148) \
    X("medVioletRed", 0x8515C7) \
    X("midnightBlue", 0x701919) \
    X("mintCream", 0xFAFFF5) \
    X("mistyRose", 0xE1E4FF) \
    X("moccasin", 0xB5E4FF) \
    X("navajoWhite", 0xADDEFF) \
    X("navy", 0x800000) \
    X("oldLace", 0xE6F5FD) \
    X("olive", 0x008080) \
    X("oliveDrab", 0x238E6B) \
    X("orange", 0x00A5FF) \
    X("orangeRed", 0x0045FF) \
    X("orchid", 0xD670DA) \
    X("paleGoldenrod", 0xAAE8EE) \
    X("paleGreen", 0x98FB98) \
    X("paleTurquoise", 0xEEEEAF) \
    X("paleVioletRed", 0x9370DB) \
    X("papayaWhip", 0xD5EFFF) \
    X("peachPuff", 0xB9DAFF) \
    X("peru", 0x3F85CD) \
    X("pink", 0xCBC0FF) \
    X("plum", 0xDDA0DD) \
    X("powderBlue", 0xE6E0B0) \
    X("purple", 0x800080) \
    X("red", 0x0000FF) \
    X("rosyBrown", 0x8F8FBC) \
    X("royalBlue", 0xE16941) \
    X("saddleBrown", 0x13458B) \
    X("salmon", 0x7280FA) \
    X("sandyBrown", 0x60A4F4) \
    X("seaGreen", 0x578B2E) \
    X("seaShell", 0xEEF5FF) \
    X("sienna", 0x2D52A0) \
    X("silver", 0xC0C0C0) \
    X("skyBlue", 0xEBCE87) \
    X("slateBlue", 0xCD5A6A) \
    X("slateGray", 0x908070) \
    X("snow", 0xFAFAFF) \
    X("springGreen", 0x7FFF00) \
    X("steelBlue", 0xB48246) \
    X("tan", 0x8CB4D2) \
    X("teal", 0x808000) \
    X("thistle", 0xD8BFD8) \
    X("tomato", 0x4763FF) \
    X("turquoise", 0xD0E040) \
    X("violet", 0xEE82EE) \
    X("wheat", 0xB3DEF5) \
    X("white", 0xFFFFFF) \
    X("whiteSmoke", 0xF5F5F5) \
    X("yellow", 0x00FFFF) \
    X("yellowGreen", 0x32CD9A)

// System colours: the index of the colour among the system colours.
#define VK15_SYSTEM_COLORS(X) \
    X("3dDkShadow", 21) \
    X("3dLight", 22) \
    X("activeBorder", 10) \
    X("activeCaption", 2) \
    X("appWorkspace", 12) \
    X("background", 1) \
    X("btnFace", 15) \
    X("btnHighlight", 20) \
    X("btnShadow", 16) \
    X("btnText", 18) \
    X("captionText", 9) \
    X("gradientActiveCaption", 27) \
    X("gradientInactiveCaption", 28) \
    X("grayText", 17) \
    X("highlight", 13) \
    X("highlightText", 14) \
    X("hotLight", 26) \
    X("inactiveBorder", 11) \
    X("inactiveCaption", 3) \
    X("inactiveCaptionText", 19) \
    X("infoBk", 24) \
    X("infoText", 23) \
    X("menu", 4) \
    X("menuBar", 30) \
    X("menuHighlight", 29) \
    X("menuText", 7) \
    X("scrollBar", 0) \
    X("window", 5) \
    X("windowFrame", 6) \
    X("windowText", 8)

// clang-format on
