"""The "main" message texts against the number of values the game formats each of them with.

Every id below is shown by the game; its text may hold at most that many replacement fields. A text with
more fields than values cannot be formatted: the game then shows it unformatted, "{}" and all, and logs a
format error. An id the table does not name is not checked.
"""
import re

# Message id -> how many values the game passes when it formats the text (0: shown as written).
MAIN_ARGUMENTS = {
    0: 6, 1: 3, 2: 1, 3: 0, 4: 0, 5: 0, 6: 0, 7: 0, 8: 0, 9: 0, 10: 0, 12: 0, 13: 1, 14: 0, 15: 0, 16: 0, 17: 0,
    19: 0, 20: 1, 21: 1, 22: 1, 23: 1, 24: 0, 25: 0, 26: 1, 27: 1, 28: 3, 29: 1, 30: 1, 31: 0, 32: 0, 34: 2, 35: 0,
    36: 0, 37: 0, 38: 4, 40: 0, 41: 2, 43: 0, 44: 0, 45: 0, 46: 0, 47: 0, 48: 0, 49: 0, 50: 0, 51: 0, 52: 0, 53: 0, 54: 0,
    55: 1, 56: 1, 57: 1, 58: 0, 59: 0, 60: 1, 61: 0, 63: 0, 64: 0, 66: 0, 67: 1, 68: 0, 69: 0, 70: 0, 71: 0, 72: 0,
    73: 0, 74: 0, 76: 0, 77: 0, 81: 0, 82: 0, 83: 0, 84: 0, 86: 0, 87: 1, 88: 1, 95: 0, 96: 0, 97: 0, 98: 2,
    100: 0, 101: 1, 102: 1, 103: 3, 104: 0, 105: 0, 106: 0, 107: 2, 109: 0, 110: 0, 111: 0, 112: 0, 113: 1, 114: 1,
    115: 0, 116: 1, 117: 0, 118: 0, 119: 0, 120: 0, 121: 0, 122: 0, 123: 0, 124: 0, 125: 0, 126: 0, 127: 0, 128: 0,
    130: 0, 131: 0, 132: 1, 134: 2, 135: 1, 136: 0, 137: 0, 139: 0, 143: 8, 144: 1, 145: 1, 148: 0, 149: 0, 150: 0,
    151: 0, 156: 0, 157: 0, 158: 0, 159: 0, 160: 0, 162: 2, 163: 3, 166: 0, 167: 0, 169: 0, 171: 0, 172: 3, 173: 1, 174: 3,
    175: 1, 176: 5, 177: 0, 178: 2, 179: 0, 180: 0, 181: 2, 182: 0, 183: 0, 186: 1, 187: 0, 189: 0, 190: 0, 191: 0,
    193: 0, 194: 0, 195: 0, 196: 0, 197: 0, 198: 0, 199: 0, 200: 0, 201: 0, 204: 0, 205: 0, 206: 0, 207: 0, 208: 0,
    210: 0, 211: 0, 212: 0, 213: 0, 214: 0, 217: 2, 218: 0, 219: 0, 221: 0, 228: 1, 229: 0, 230: 1, 231: 1, 232: 1,
    234: 2, 235: 3, 236: 4, 237: 5, 238: 2, 240: 0, 241: 1, 242: 2, 243: 5, 245: 1, 246: 1, 247: 0, 250: 0, 251: 0,
    254: 0, 255: 0, 256: 0, 257: 0, 259: 0, 260: 0, 261: 0, 262: 0, 263: 1, 264: 1, 265: 0, 269: 0, 270: 0, 271: 0, 272: 0, 273: 1,
    274: 2, 275: 1, 276: 1, 277: 1, 278: 1, 279: 0, 280: 2, 281: 3, 282: 0, 285: 0, 286: 1, 287: 2, 288: 2, 289: 1,
    290: 1, 291: 0, 292: 0, 293: 1, 294: 2, 295: 2, 296: 0, 297: 0, 298: 0, 299: 2, 300: 2, 301: 0, 302: 0, 303: 1,
    304: 0, 306: 0, 307: 0, 309: 0, 310: 1, 311: 0, 312: 0, 313: 0, 315: 0, 316: 0, 317: 0, 318: 4, 319: 0, 320: 0,
    321: 0, 322: 0, 323: 0, 324: 0, 325: 0, 326: 0, 327: 0,
    328: 0, 329: 0, 330: 0, 331: 0, 332: 0, 333: 0, 334: 0, 335: 0, 336: 6, 338: 2, 339: 0, 341: 0, 342: 0, 343: 0, 344: 0,
    345: 1, 346: 1, 347: 3, 348: 0, 349: 0, 350: 0, 351: 3, 352: 1, 353: 0, 354: 0, 355: 0, 356: 0, 362: 2, 364: 1,
    365: 0, 366: 0, 367: 0, 368: 0, 369: 0, 370: 0, 371: 0, 372: 0, 373: 0, 374: 0, 375: 0, 376: 0, 377: 0, 378: 0,
    379: 0, 380: 0, 381: 0, 382: 0, 383: 0, 384: 0, 385: 0, 386: 0, 387: 0, 388: 0, 389: 0, 390: 0, 391: 0, 397: 0, 400: 0,
    402: 0, 403: 0, 408: 0, 409: 0, 410: 0, 411: 0, 412: 0, 413: 6, 414: 0, 415: 0, 416: 1, 417: 0, 418: 0, 419: 0,
    420: 0, 421: 0, 422: 0, 423: 0, 424: 0, 425: 0, 426: 0, 427: 0, 428: 0, 429: 0, 430: 0, 431: 0, 444: 0, 445: 0,
    446: 2, 447: 0, 448: 0, 449: 0, 450: 0, 451: 0, 452: 0, 453: 0, 454: 0, 455: 0, 456: 1, 457: 3, 458: 5, 460: 0,
    461: 0, 464: 0, 465: 0, 466: 0, 467: 0, 468: 0, 469: 0, 473: 0, 474: 0, 475: 0, 476: 0, 477: 0, 478: 1, 479: 0,
    480: 0, 481: 0, 482: 0, 483: 1, 484: 0, 485: 0, 486: 1, 487: 1, 488: 0, 489: 0, 490: 0, 491: 0, 492: 0, 494: 0,
    495: 0, 496: 0, 497: 0, 498: 1, 499: 0, 501: 0, 502: 0, 503: 0, 504: 0, 505: 0, 506: 0, 507: 0, 508: 0, 509: 0,
    510: 8, 511: 4, 512: 2, 513: 1, 514: 5, 515: 3, 516: 4, 517: 1, 518: 6, 519: 1, 520: 4, 521: 2, 522: 2, 523: 2,
    524: 2, 525: 0, 526: 0, 527: 0, 528: 0, 529: 0, 530: 0, 531: 2, 532: 1, 533: 1, 534: 1, 535: 0, 536: 1, 537: 1,
    538: 2, 539: 0, 540: 0, 541: 0, 542: 2, 543: 1, 544: 0, 545: 0, 546: 1, 547: 0, 548: 0, 549: 0, 550: 0, 551: 0,
    552: 0, 553: 1, 554: 1, 555: 1, 557: 0, 558: 0, 559: 0, 560: 0, 561: 0, 562: 0, 563: 0, 564: 0, 565: 5, 566: 2,
    567: 1, 568: 3, 569: 0, 570: 0, 571: 0, 572: 0, 573: 0, 574: 0, 575: 0, 576: 2, 577: 1, 578: 0, 579: 0, 580: 0,
    581: 4, 582: 1, 583: 1, 584: 2, 585: 1, 587: 0, 588: 0, 589: 0, 590: 0, 591: 0, 592: 0, 593: 0, 594: 0, 595: 0,
    596: 0, 597: 0, 598: 0, 599: 5, 600: 3, 601: 0, 602: 0, 603: 2, 604: 2, 605: 0, 606: 0, 608: 1, 609: 2, 610: 0,
    611: 0, 612: 0, 613: 0, 614: 0, 615: 0, 616: 0, 617: 0, 618: 1, 619: 1, 620: 0, 621: 0, 622: 2, 623: 0, 624: 1,
    625: 0, 627: 0, 628: 2, 629: 0, 630: 2, 632: 0, 633: 0, 634: 2, 635: 1, 636: 1, 637: 0, 638: 3, 639: 0, 640: 0,
    641: 0, 642: 0, 643: 0, 644: 0, 645: 0, 646: 0, 647: 0, 648: 0, 649: 0, 650: 0, 651: 0, 652: 0, 653: 2, 654: 0, 655: 0, 656: 1, 657: 0, 658: 3, 659: 0, 660: 0,
    661: 0, 662: 0, 663: 0, 664: 0, 665: 0, 666: 0, 667: 0, 668: 6, 669: 5, 670: 0, 671: 3, 672: 2, 673: 0, 674: 2,
    675: 0, 676: 0, 677: 0, 678: 0, 679: 0, 680: 0, 681: 0, 682: 2, 683: 0, 684: 0, 685: 0, 686: 0, 687: 0, 688: 0, 689: 0,
    690: 0, 691: 1, 692: 2, 693: 0, 694: 0, 695: 0, 696: 2, 697: 2, 698: 3, 699: 0, 705: 0,
    706: 0, 707: 0, 708: 1, 709: 2, 710: 0,
    711: 1, 712: 0, 713: 1, 714: 0, 715: 0,
    716: 0, 717: 1, 718: 0, 719: 0, 720: 2, 721: 1, 722: 2, 723: 1, 724: 0,
    725: 0, 726: 0, 727: 1, 728: 1, 729: 0, 730: 0, 731: 1, 732: 0, 733: 0, 734: 1, 735: 2, 736: 1, 737: 0, 738: 1,
    739: 1, 740: 1, 741: 1, 742: 0, 743: 0, 744: 3, 745: 0, 746: 2, 747: 0, 748: 0, 749: 0, 750: 2, 751: 2, 752: 0, 753: 0, 754: 0, 755: 0,
    756: 0, 757: 1, 758: 2, 759: 0, 760: 1, 761: 0, 762: 0, 776: 0, 777: 0, 778: 1, 779: 0, 782: 0, 783: 0,
    799: 2, 800: 2,
}

# Ability outcome texts ("ability" section) whose handler formats them with values: effect type ->
# (values of the success text, values of the failure text). A type not listed is formatted with the
# coloured name of the entity it befell, when it is formatted at all.
ABILITY_OUTCOME_ARGUMENTS = {
    1: (1, 0), 4: (2, 1), 5: (2, 0), 6: (3, 3), 7: (2, 0), 10: (5, 4), 12: (3, 0), 14: (2, 2), 19: (4, 3),
    27: (1, 1), 29: (1, 1), 30: (3, 2), 31: (0, 0), 36: (1, 1), 37: (3, 0), 38: (2, 1), 39: (2, 2), 44: (3, 0),
    46: (1, 1), 48: (2, 0), 49: (2, 0), 50: (2, 0), 51: (2, 0), 52: (2, 0), 55: (2, 2), 59: (2, 2), 61: (0, 0),
    63: (3, 3), 68: (2, 0), 69: (2, 0), 72: (2, 0), 76: (2, 0), 78: (3, 1), 79: (2, 0), 94: (2, 0), 98: (3, 3),
    100: (4, 0), 101: (1, 1),
}


def ability_outcome_problems(entries):
    """Problems of the "ability" section's outcome texts, one text each."""
    problems = []
    for entry in entries:
        if not isinstance(entry, dict):
            continue
        eid = entry.get("id")
        counts = ABILITY_OUTCOME_ARGUMENTS.get(eid, (1, 1))
        for key, allowed in zip(("success", "fail"), counts):
            text = entry.get(key)
            if not isinstance(text, str):
                continue
            fields = replacement_fields(text)
            if fields is None:
                problems.append(f"ability {eid} {key}: {text!r} is not a valid format (unpaired brace)")
            elif fields > allowed:
                problems.append(f"ability {eid} {key}: {text!r} has {fields} placeholder(s), "
                                f"but the game passes {allowed} value(s)")
    return problems


def replacement_fields(text):
    """How many values a format text consumes: "{}" and "{:spec}" take one each, a width or precision
    given as "{}" inside a spec one more; "{{" and "}}" are literal braces. None when the text is not a
    valid format."""
    count, i, n = 0, 0, len(text)
    while i < n:
        c = text[i]
        if c in "{}" and text[i:i + 2] in ("{{", "}}"):
            i += 2
            continue
        if c == "}":
            return None
        if c == "{":
            depth, j = 1, i + 1
            count += 1
            while j < n and depth:
                if text[j] == "{":
                    depth += 1
                    count += 1
                elif text[j] == "}":
                    depth -= 1
                j += 1
            if depth:
                return None
            i = j
            continue
        i += 1
    return count


# A value set after the sentence has ended ("... to explore. 250"): the player reads a bare number.
TRAILING_BARE_VALUE = re.compile(r"[.!?]\s+\{[^{}]*\}\s*$")


def main_message_problems(main):
    """Problems of the "main" section (a list indexed by id), one text each."""
    problems = []
    for mid, allowed in sorted(MAIN_ARGUMENTS.items()):
        entry = main[mid] if mid < len(main) and isinstance(main[mid], dict) else {}
        text = entry.get("format")
        if not isinstance(text, str) or not text.strip():
            problems.append(f"main {mid}: no text")
            continue
        fields = replacement_fields(text)
        if fields is None:
            problems.append(f"main {mid}: {text!r} is not a valid format (unpaired brace)")
        elif fields > allowed:
            problems.append(f"main {mid}: {text!r} has {fields} placeholder(s), "
                            f"but the game passes {allowed} value(s)")
        elif TRAILING_BARE_VALUE.search(text):
            problems.append(f"main {mid}: {text!r} ends in a value after a finished sentence, "
                            f"with no words saying what it counts")
    return problems


# Texts the game anchors on the middle of a tab or a title line and draws with the message's own
# alignment: one that is not centred ("align": "middle") starts at the middle and runs out to the right.
CENTRED_MAIN = {180: "the message log's second tab", 194: "the message log's first tab",
                221: "the stash gold popup's title"}


def centred_message_problems(main):
    """Problems of the "main" texts of CENTRED_MAIN that are not centred."""
    problems = []
    for mid, where in sorted(CENTRED_MAIN.items()):
        entry = main[mid] if mid < len(main) and isinstance(main[mid], dict) else {}
        if entry.get("align") != "middle":
            problems.append(f"main {mid}: {where} is drawn from its middle, so its text needs \"align\": \"middle\"")
    return problems
