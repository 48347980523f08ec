#!/usr/bin/env python3
# Writes a 100,000-row × 10-column workbook with openpyxl (Debian's python3-openpyxl): texts as
# inline strings with character references for accented letters, integers, decimals, dates with a
# date style. Another program's layout of the same size as quorvane-make-bench-files' workbook.
#   /usr/bin/python3 bench/execution/make_openpyxl_workbook.py /tmp/openpyxl-100000x10.xlsx
import datetime
import random
import sys

from openpyxl import Workbook

random.seed(7)
workbook = Workbook(write_only=True)
sheet = workbook.create_sheet("Données")
sheet.append(["Référence", "Nom", "Ville", "Quantité", "Prix", "Remise", "Date", "Total", "Statut", "Note"])
towns = ["Lyon", "Paris", "Marseille", "Lille", "Nantes", "Rennes", "Brest", "Nice"]
for row in range(1, 100001):
    quantity = random.randint(1, 500)
    price = round(random.uniform(1, 999), 2)
    sheet.append([f"REF-{row:06d}", f"Client {random.randint(1, 5000)}", random.choice(towns), quantity,
                  price, round(random.random(), 6),
                  datetime.date(2020, 1, 1) + datetime.timedelta(days=row % 1500),
                  round(quantity * price, 2), random.choice(["payé", "en attente", "annulé"]),
                  f"note {row % 97}"])
workbook.save(sys.argv[1])
