#!/usr/bin/python3
# Writes the seed files made by python3-xlwt (an independent .xls writer) for the
# fuzz target into the folder given as the argument: text, numbers, dates, blanks,
# several sheets, formatted numbers and a formula.
import datetime
import os
import sys

import xlwt

out = sys.argv[1]

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("往来单位")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
money = xlwt.easyxf(num_format_str="#,##0.00")
rows = [["单位编号", "单位名称", "期初金额", "日期"],
        ["007", "华东公司", 12.345, datetime.date(2024, 2, 29)],
        ["A01", "Ünïcode 李四", -2.5, datetime.datetime(2023, 12, 31, 23, 59, 58)],
        [1, "", 13800138000, None]]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            sh.write(r, c, v, stamp)
        elif isinstance(v, datetime.date):
            sh.write(r, c, v, date)
        elif isinstance(v, float):
            sh.write(r, c, v, money)
        else:
            sh.write(r, c, v)
sh.write(5, 1, "空行之后")
book.add_sheet("第二页").write(0, 0, "不读")
book.save(os.path.join(out, "xlwt-partners.xls"))

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Sheet1")
sh.write(0, 0, 2)
sh.write(0, 1, 3)
sh.write(0, 2, xlwt.Formula("A1+B1"))
book.save(os.path.join(out, "xlwt-formula.xls"))

book = xlwt.Workbook()
book.add_sheet("Empty")
book.save(os.path.join(out, "xlwt-empty.xls"))
