# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the editor's real-window scripts: where the level is on a
# screenshot of the editor.

# start_mark PNG: prints "X Y", the window pixel of the start's white cross
# inside the view (the box of the view's background colour): its upright is
# the column with the most white pixels, its bar the row with the most white
# pixels beside that column. "0 0" when there is none.
start_mark() {
    convert "$1" -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR>1 && $3==38 && $4==42 && $5==50 {
                if (!n++ || $1 < x0) x0 = $1; if ($1 > x1) x1 = $1
                if (n == 1 || $2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
            NR>1 && $3==255 && $4==255 && $5==255 {w[$1","$2]=1}
            END {for (k in w) {split(k, p, ","); if (p[1] > x0 && p[1] < x1 && p[2] > y0 && p[2] < y1) {col[p[1]]++; in_[k]=1}}
                 best=0; for (x in col) if (col[x] > best) {best=col[x]; bx=x}
                 for (k in in_) {split(k, p, ","); if (p[1] >= bx-9 && p[1] <= bx+9) row[p[2]]++}
                 best=0; for (y in row) if (row[y] > best) {best=row[y]; by=y}
                 print bx+0, by+0}'
}
