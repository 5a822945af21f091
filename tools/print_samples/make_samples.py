#!/usr/bin/env python3
"""Writes the sample print templates of resources/Print_bak (our own report format).

Run from the repository root after changing a layout: python3 tools/print_samples/make_samples.py
"""
import json
import os

M = "frxDBDataset1"
L = "frxDBDataset2"
BOX = {"width": 0.3, "color": "#000000"}
DIGITS = ["千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"]


# Money prints with two decimals.
MONEY = {"kind": "number", "pattern": "0.00"}


def text(name, x, y, w, h, value, size=9, bold=False, align="left", box=False, money=False,
         hide_zeros=False):
    o = {"type": "text", "name": name, "x": x, "y": y, "width": w, "height": h, "text": value,
         "font": {"family": "宋体", "size": size, "bold": bold, "italic": False,
                  "underline": False},
         "align": align, "valign": "center"}
    if box:
        o["borders"] = {s: BOX for s in ("left", "top", "right", "bottom")}
    if money:
        o["format"] = MONEY
    if hide_zeros:
        o["hideZeros"] = True
    return o


def money(name, x, y, w, h, value, **kw):
    return text(name, x, y, w, h, value, money=True, **kw)


def band(kind, height, objects, data_set="", condition=""):
    b = {"type": kind, "name": kind, "height": height, "objects": objects}
    if data_set:
        b["dataSet"] = data_set
    if condition:
        b["condition"] = condition
        b["repeatOnNewPage"] = True
    return b


def field(alias, data_set=M):
    return "[%s.%s]" % (data_set, alias)


def template(bands, paper="A4", width=210, height=297, landscape=False):
    return {"format": "TervolaReport", "version": 1,
            "page": {"paper": paper, "width": width, "height": height,
                     "orientation": "landscape" if landscape else "portrait",
                     "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
            "font": {"family": "宋体", "size": 9, "bold": False, "italic": False,
                     "underline": False},
            "bands": bands}


def title_band(height=12):
    return band("reportTitle", height, [text("Title", 0, 0, 190, 10, "标题", 16, True, "center")])


def labelled(pairs, y, data_set=M, width=190, per_row=3):
    """Label and value pairs laid out per_row to a line, 6 mm high."""
    objs = []
    col = width / per_row
    for i, (label, alias) in enumerate(pairs):
        x = (i % per_row) * col
        row = y + (i // per_row) * 6
        objs.append(text("L" + str(len(objs)), x, row, 22, 6, label + "："))
        objs.append(text("F_" + alias, x + 22, row, col - 22, 6, field(alias, data_set)))
    return objs


def digit_boxes(x, y):
    objs = []
    for i, d in enumerate(DIGITS):
        objs.append(text("H" + d, x + i * 7, y, 7, 5, d, 8, align="center", box=True))
        objs.append(text("D" + d, x + i * 7, y + 5, 7, 6, field(d), align="center", box=True))
    return objs


def order(partner, prepaid, balance, pay):
    head = [("单据编号", "单据编号"), ("开单日期", "开单日期"), ("业务员", "业务员"),
            (partner, partner), ("联系人", "联系人"), ("联系电话", "联系电话"),
            ("地址", "地址"), ("交货日期", "交货日期"), ("交货方式", "交货方式")]
    cols = [("编号", 20), ("名称", 40), ("规格型号", 30), ("单位", 15), ("数量", 20),
            ("单价", 20), ("金额", 25), ("说明", 20)]
    header, line, x = [], [], 0
    for alias, w in cols:
        header.append(text("C" + alias, x, 0, w, 7, alias, bold=True, align="center", box=True))
        align = "right" if alias in ("数量", "单价", "金额") else "left"
        line.append(text("F_" + alias, x, 0, w, 6, field(alias, L), align=align, box=True,
                         money=alias == "金额"))
        x += w
    # The total is the actual amount, the one in capitals and in the digit boxes; the
    # discount shows only when there is one.
    discount = "IIF(%s.优惠金额 <> 0, '优惠金额：', '')" % M
    foot = [text("TL", 0, 0, 30, 6, "合计金额："),
            money("F_实际金额", 30, 0, 40, 6, field("实际金额")),
            text("CL", 70, 0, 25, 6, "大写："),
            text("F_大写人民币", 95, 0, 95, 6, field("大写人民币")),
            text("PL", 0, 7, 30, 6, pay + "："),
            money("F_" + prepaid, 30, 7, 40, 6, field(prepaid)),
            text("BL", 70, 7, 25, 6, "余款："),
            money("F_" + balance, 95, 7, 40, 6, field(balance)),
            text("DL", 140, 7, 22, 6, "[" + discount + "]"),
            money("F_优惠金额", 162, 7, 28, 6, field("优惠金额"), hide_zeros=True)]
    foot += digit_boxes(0, 14)
    foot += [text("F_备注", 0, 27, 190, 6, "备注：" + field("备注")),
             text("F_开单人", 0, 34, 90, 6, "开单人：" + field("开单人")),
             text("F_审核人", 95, 34, 95, 6, "审核人：" + field("审核人"))]
    return template([
        title_band(),
        band("masterData", 20, labelled(head, 0), M),
        band("columnHeader", 7, header),
        band("detailData", 6, line, L),
        band("summary", 42, foot),
    ])


def voucher(pairs, amount):
    objs = labelled(pairs, 0, per_row=2)
    rows = (len(pairs) + 1) // 2
    y = rows * 6 + 2
    objs += [text("AL", 0, y, 22, 6, "金额："),
             money("F_" + amount, 22, y, 60, 6, field(amount)),
             text("CL", 90, y, 20, 6, "大写："),
             text("F_大写人民币", 110, y, 80, 6, field("大写人民币"))]
    objs += digit_boxes(0, y + 8)
    return template([title_band(), band("masterData", y + 22, objs, M)],
                    paper="Custom", width=210, height=140)


def statement(partner):
    cols = [("单据编号", 30), ("开单日期", 25), ("名称", 40), ("单位", 15), ("数量", 20),
            ("单价", 25), ("金额", 35)]
    header, line, x = [], [], 0
    for alias, w in cols:
        header.append(text("C" + alias, x, 0, w, 7, alias, bold=True, align="center", box=True))
        align = "right" if alias in ("数量", "单价", "金额") else "left"
        line.append(text("F_" + alias, x, 0, w, 6, field(alias), align=align, box=True,
                         money=alias == "金额"))
        x += w
    return template([
        title_band(),
        band("columnHeader", 7, header),
        band("groupHeader", 7, [text("F_" + partner, 0, 0, 190, 7,
                                     partner + "：" + field(partner), bold=True)],
             condition=M + "." + partner),
        band("masterData", 6, line, M),
        band("groupFooter", 7, [text("GL", 0, 0, 120, 7, "小计：", align="right"),
                                money("GS", 120, 0, 70, 7, "[SUM(%s.金额)]" % M,
                                      align="right")]),
        band("summary", 7, [text("SL", 0, 0, 120, 7, "合计：", bold=True, align="right"),
                            money("SS", 120, 0, 70, 7, "[SUM(%s.金额)]" % M, bold=True,
                                  align="right")]),
        band("pageFooter", 7, [text("PG", 0, 0, 190, 7, "第[Page]页 共[Pages]页",
                                    align="center")]),
    ])


def charge(kind):
    who, date, code, item, amt, person, way, note = {
        2: ("客户名称", "收款日期", "收款单号", "收款项目", "收款金额", "收款人", "收款方式", "收款备注"),
        3: ("外协名称", "付款日期", "付款单号", "付款项目", "付款金额", "付款人", "付款方式", "付款备注"),
        4: (None, "收款日期", "收款单号", "收款项目", "收款金额", "收款人", "收款方式", "收款备注"),
        5: (None, "付款日期", "付款单号", "付款项目", "付款金额", "付款人", "付款方式", "付款备注"),
    }[kind]
    pairs = [(code, code), (date, date)]
    if who:
        pairs += [(who, who), ("订单编号", "订单编号")]
    pairs += [(item, item), (way, way), (person, person), ("开单人", "开单人"), (note, note)]
    return voucher(pairs, amt)


SAMPLES = {
    "Sample_Sale.fr3": order("客户名称", "预收金额", "业务余款", "预收金额"),
    "Sample_Out.fr3": order("外协名称", "预付金额", "外协余款", "预付金额"),
    "Sample_Chargein.fr3": charge(2),
    "Sample_Chargeout.fr3": charge(3),
    "Sample_Cashin.fr3": charge(4),
    "Sample_Cashout.fr3": charge(5),
    "Sample_Accountin.fr3": statement("客户名称"),
    "Sample_Accountout.fr3": statement("外协名称"),
}

if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "..", "resources", "Print_bak")
    os.makedirs(out, exist_ok=True)
    for name, t in SAMPLES.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            json.dump(t, f, ensure_ascii=False, indent=1)
            f.write("\n")
