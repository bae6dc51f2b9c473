#!/usr/bin/env python3
"""The players' guide, 使用说明.txt beside the program:

  made      the build's guide is its source (docs/guide.zh.txt) with a byte-order mark and CRLF
            line ends, nothing else: made from the one source, not a second copy;
  refusals  the tool that makes it (docs/notepad_text.py) refuses each planted source Notepad
            would show wrong, naming its line, and makes the right one;
  quotes    every text the guide quotes from the program (a box line "| ...", a caption 【...】,
            a text in 「...」) is the program's own, as the string literals of its texts files
            put it together: a quote that drifts from the program fails here;
  planted-quotes  the quote check refuses each planted line whose quote is not the program's
            text, and lets the right ones pass.

Usage: players_guide.py made SOURCE_ROOT GUIDE
       players_guide.py refusals SOURCE_ROOT WORK_FOLDER
       players_guide.py quotes SOURCE_ROOT
       players_guide.py planted-quotes SOURCE_ROOT WORK_FOLDER"""
import glob
import os
import re
import shutil
import subprocess
import sys

BOM = b"\xef\xbb\xbf"


def source_of(root):
    return os.path.join(root, "docs", "guide.zh.txt")


def check_made(root, guide):
    with open(source_of(root), "rb") as f:
        source = f.read()
    with open(guide, "rb") as f:
        made = f.read()
    problems = []
    if not made.startswith(BOM):
        problems.append("it does not start with the UTF-8 byte-order mark")
    body = made[len(BOM):]
    bare = [n for n, line in enumerate(body.split(b"\n")[:-1], 1) if not line.endswith(b"\r")]
    if bare:
        problems.append(f"lines ending in LF without CR: {bare[:5]}")
    if not body.endswith(b"\r\n"):
        problems.append("the last line has no CRLF")
    if body.replace(b"\r\n", b"\n") != source:
        problems.append(f"its text is not the text of {source_of(root)}")
    try:
        body.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append(f"not UTF-8: {e}")
    return [f"{guide}: {p}" for p in problems]


GOOD = "使用说明\n\n  | 本补丁仅供学习交流使用\n".encode()
REFUSALS = [  # title, source bytes, the line the refusal must name, or None for a source it makes
    ("a right source", GOOD, None),
    ("a line of 80 columns, CJK counting two", ("中" * 40 + "\n").encode(), None),
    ("a line of 81 columns", ("中" * 40 + "a\n").encode(), 1),
    ("a line with full-width punctuation past 80", ("a\n" + "“" * 41 + "\n").encode(), 2),
    ("not UTF-8", "第一行\n".encode() + "第二行\n".encode("gbk"), 2),
    ("a byte-order mark of its own", BOM + GOOD, 1),
    ("CRLF in the source", GOOD.replace(b"\n", b"\r\n"), 1),
    ("a tab", b"one\n\ttwo\n", 2),
    ("no line end at the end", GOOD.rstrip(b"\n"), 3),
]


def check_refusals(root, work):
    tool = os.path.join(root, "docs", "notepad_text.py")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    for index, (title, data, line) in enumerate(REFUSALS):
        source, made = os.path.join(work, f"case{index}.txt"), os.path.join(work, f"made{index}.txt")
        with open(source, "wb") as f:
            f.write(data)
        run = subprocess.run([sys.executable, "-B", tool, source, made], capture_output=True, text=True)
        output = run.stdout + run.stderr
        if line is None:
            expected = BOM + data.replace(b"\n", b"\r\n")
            if run.returncode != 0 or not os.path.exists(made) or open(made, "rb").read() != expected:
                failures.append(f"{title}: not made as BOM + CRLF text (exit {run.returncode}):\n{output}")
        elif run.returncode == 0 or f"{source}:{line}:" not in output or os.path.exists(made):
            failures.append(f"{title}: expected a refusal naming line {line} and no file, "
                            f"got exit {run.returncode}:\n{output}")
    shutil.rmtree(work)
    return failures


# A wide string literal; literals with only white space between them are one text.
LITERAL = re.compile(r'L"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}


def program_pieces(root):
    """The program's texts as the pieces their literals give, split at line breaks: every text a
    box or the window shows is these pieces and the values the code puts between them. The texts
    live in the files named for them (installer/texts.h, installer/procedure_texts.cpp,
    app/window_texts.h)."""
    pieces = set()
    files = [f for folder in ("app", "installer", "base") for ext in ("h", "cpp")
             for f in glob.glob(os.path.join(root, folder, "**", f"*texts*.{ext}"), recursive=True)]
    for path in sorted(files):
        with open(path, encoding="utf-8") as f:
            code = f.read()
        text, end = None, None
        for match in LITERAL.finditer(code):
            value = re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), match.group(1))
            if text is not None and code[end:match.start()].strip() == "":
                text += value
            else:
                if text is not None:
                    pieces.update(re.split(r"\r?\n", text))
                text = value
            end = match.end()
        if text is not None:
            pieces.update(re.split(r"\r?\n", text))
    pieces.discard("")
    return pieces


def built_from(fragment, pieces, start, end):
    """Whether the code can put the fragment together: part of one piece, or the end of one
    piece, whole pieces, and the start of another. Where the code puts a value beside it (start,
    end: a value or the quote's own edge), the fragment starts or ends where a literal does."""
    for p in pieces:
        if (p == fragment if start and end else p.startswith(fragment) if start
                else p.endswith(fragment) if end else fragment in p):
            return True
    at_list = {len(p) - k for p in pieces for k in ([0] if start else range(len(p)))
               if p[k:] and fragment.startswith(p[k:])}
    seen = set()
    while at_list:
        at = at_list.pop()
        if at == len(fragment):
            return True
        if at in seen or at > len(fragment):
            continue
        seen.add(at)
        rest = fragment[at:]
        if not end and any(p.startswith(rest) for p in pieces):
            return True
        at_list.update(at + len(p) for p in pieces if rest.startswith(p))
    return False


# What the guide writes in place of a value the program fills in (〈...〉), and of text it leaves
# out (……). A number is either the program's own text (the 24 of the terms) or a value (a
# count, 259): a quote is tried first with its numbers as text, then as values.
VALUE = re.compile(r"〈[^〉]*〉")
VALUE_OR_NUMBER = re.compile(r"〈[^〉]*〉|\d+")
LEFT_OUT = "……"


def unbuilt_fragments(text, pieces, value):
    """The fragments of a quote the program's pieces cannot put together."""
    unbuilt = []
    for part_index, part in enumerate(text.split(LEFT_OUT)):
        cuts = [(m.start(), m.end()) for m in value.finditer(part)]
        edges = [0] + [e for c in cuts for e in c] + [len(part)]
        for i in range(0, len(edges), 2):
            fragment = part[edges[i]:edges[i + 1]]
            if not fragment:
                continue
            # A fragment's edge is a literal's edge unless text was left out there.
            start = not (i == 0 and part_index > 0)
            end = not (i == len(edges) - 2 and part_index < text.count(LEFT_OUT))
            if not built_from(fragment, pieces, start, end):
                unbuilt.append(fragment)
    return unbuilt


def quotes(path):
    """(line number, kind, text) of every quote from the program in the guide."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            box = re.match(r"^\s*\| (.*)$", line)
            if box:
                yield number, "box line", box.group(1)
                continue
            for caption in re.findall(r"【([^】]+)】", line):
                yield number, "caption", caption
            for quoted in re.findall(r"「([^」]+)」", line):
                yield number, "text", quoted


def unquoted(path, pieces):
    """The quotes of a guide that are not the program's texts, as file:line messages."""
    failures = []
    count = 0
    name = os.path.basename(path)
    for number, kind, text in quotes(path):
        count += 1
        if kind == "caption":
            if text not in pieces:
                failures.append(f"{name}:{number}: the caption 【{text}】 is no caption of the program")
            continue
        unbuilt = unbuilt_fragments(text, pieces, VALUE) and unbuilt_fragments(text, pieces, VALUE_OR_NUMBER)
        if unbuilt:
            failures.append(f"{name}:{number}: the {kind} 「{text}」: "
                            f"{' and '.join(repr(f) for f in unbuilt)} not the program's text")
    if count == 0:
        failures.append(f"{name}: quotes nothing of the program: the quote marks were not found")
    return failures


def check_quotes(root):
    return unquoted(source_of(root), program_pieces(root))


PLANTED_QUOTES = [  # title, a guide's line, whether the check must refuse it
    ("a box line as the program has it", "  | 请勿将汉化用于商业用途，谢谢！", False),
    ("a box line cut short", "  | 请勿将汉化用于商业用途，谢谢", True),
    ("a box line with a word more", "  | 汉化安装成功，请运行桌面上的快捷方式进入游戏", True),
    ("a box line with a value", "  | 游戏目录的路径太长。其中 Scene.pck 的路径有 〈N〉 个字符：", False),
    ("a number of the program's own text", "  | 本补丁仅供学习交流使用，请于下载后24小时内删除~！", False),
    ("a number of the text changed", "  | 本补丁仅供学习交流使用，请于下载后12小时内删除~！", True),
    ("a value the program fills in as a number", "进度条上的「正在解压图片 7/21…」", False),
    ("text between two values changed", "进度条上的「正在解压图片 7-21…」", True),
    ("a line's start, the rest left out", "  | 游戏和 Windows 都无法使用超过 259 个字符的路径。……", False),
    ("a line's start changed, the rest left out", "  | 游戏和 Windows 无法使用超过 259 个字符的路径。……", True),
    ("half-width punctuation for full-width", "  | 原因: 〈Windows 给出的原因〉", True),
    ("text the code joins from literals", "对话框里的「写入完成后检查时发现文件已不见了：」", False),
    ("joined text changed", "对话框里的「写入完成后检查时发现文件已不见：」", True),
    ("a caption", "【Σ(っ °Д °;)っ出现错误了】", False),
    ("a caption changed", "【成功了】", True),
    ("a text that is not the program's", "点「安装补丁」", True),
    ("no quote at all", "这里没有引用。", True),
]


def check_planted_quotes(root, work):
    pieces = program_pieces(root)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    for index, (title, line, refused) in enumerate(PLANTED_QUOTES):
        path = os.path.join(work, f"guide{index}.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(line + "\n")
        found = unquoted(path, pieces)
        if bool(found) != refused:
            failures.append(f"{title}: {'let pass' if refused else 'refused'} {line!r}: {found}")
    shutil.rmtree(work)
    return failures


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("made", "refusals", "quotes", "planted-quotes"):
        sys.exit(__doc__)
    check, root = sys.argv[1], sys.argv[2]
    if check == "made":
        failures = check_made(root, sys.argv[3])
    elif check == "refusals":
        failures = check_refusals(root, sys.argv[3])
    elif check == "planted-quotes":
        failures = check_planted_quotes(root, sys.argv[3])
    else:
        failures = check_quotes(root)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
