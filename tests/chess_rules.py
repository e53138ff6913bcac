"""The rules of chess, small and slow, for checking an engine's moves in tests.

A Board is set up from FEN (or the initial position), plays coordinate moves
(e2e4, e7e8q) and lists the legal moves of the side to move, in the same
coordinate text. It knows nothing of the engine: it is the independent judge
of what the engine answers.
"""
import re

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_RAYS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_RAYS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def square_name(f, r):
    return "abcdefgh"[f] + "12345678"[r]


def parse_square(text):
    if len(text) != 2 or text[0] not in "abcdefgh" or text[1] not in "12345678":
        return None
    return "abcdefgh".index(text[0]), "12345678".index(text[1])


class Board:
    """board[(file, rank)] holds a FEN piece letter (upper case White)."""

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        if len(fields) < 4:
            raise ValueError("FEN needs at least 4 fields")
        ranks = fields[0].split("/")
        if len(ranks) != 8:
            raise ValueError("FEN placement needs 8 ranks")
        self.board = {}
        for i, row in enumerate(ranks):
            r, f = 7 - i, 0
            for c in row:
                if c in "12345678":
                    f += int(c)
                elif c in "PNBRQKpnbrqk":
                    if f > 7:
                        raise ValueError("rank too long")
                    self.board[(f, r)] = c
                    f += 1
                else:
                    raise ValueError(f"bad placement character {c!r}")
            if f != 8:
                raise ValueError("rank not 8 squares")
        if fields[1] not in ("w", "b"):
            raise ValueError("side must be w or b")
        self.white = fields[1] == "w"
        if fields[2] != "-" and not re.fullmatch(r"K?Q?k?q?", fields[2]) or fields[2] == "":
            raise ValueError("castling must be - or some of KQkq in that order")
        self.castling = "" if fields[2] == "-" else fields[2]
        self.ep = parse_square(fields[3]) if fields[3] != "-" else None
        for color in (True, False):
            if sum(1 for p in self.board.values() if p == ("K" if color else "k")) != 1:
                raise ValueError("each side needs one king")
        if self.in_check(not self.white):
            raise ValueError("the side not to move is in check")

    def own(self, piece, white):
        return piece is not None and piece.isupper() == white

    def attacked(self, sq, by_white):
        """Whether a piece of that side attacks square sq."""
        f, r = sq
        b = self.board
        pawn_rank = r - 1 if by_white else r + 1
        for df in (-1, 1):
            if b.get((f + df, pawn_rank)) == ("P" if by_white else "p"):
                return True
        for df, dr in KNIGHT_STEPS:
            if b.get((f + df, r + dr)) == ("N" if by_white else "n"):
                return True
        for df, dr in KING_STEPS:
            if b.get((f + df, r + dr)) == ("K" if by_white else "k"):
                return True
        for rays, kinds in ((ROOK_RAYS, "RQ"), (BISHOP_RAYS, "BQ")):
            for df, dr in rays:
                x, y = f + df, r + dr
                while 0 <= x < 8 and 0 <= y < 8:
                    p = b.get((x, y))
                    if p is not None:
                        if p.isupper() == by_white and p.upper() in kinds:
                            return True
                        break
                    x, y = x + df, y + dr
        return False

    def in_check(self, white):
        king = "K" if white else "k"
        sq = next(s for s, p in self.board.items() if p == king)
        return self.attacked(sq, not white)

    def pseudo_moves(self):
        b, white = self.board, self.white
        for (f, r), p in list(b.items()):
            if not self.own(p, white):
                continue
            kind = p.upper()
            if kind == "P":
                step = 1 if white else -1
                last = 7 if white else 0
                start = 1 if white else 6
                targets = []
                if (f, r + step) not in b:
                    targets.append((f, r + step))
                    if r == start and (f, r + 2 * step) not in b:
                        targets.append((f, r + 2 * step))
                for df in (-1, 1):
                    t = (f + df, r + step)
                    if self.own(b.get(t), not white) or t == self.ep:
                        targets.append(t)
                for t in targets:
                    if not (0 <= t[0] < 8 and 0 <= t[1] < 8):
                        continue
                    if t[1] == last:
                        for promo in "nbrq":
                            yield (f, r), t, promo
                    else:
                        yield (f, r), t, ""
            elif kind in "NK":
                for df, dr in KNIGHT_STEPS if kind == "N" else KING_STEPS:
                    t = (f + df, r + dr)
                    if 0 <= t[0] < 8 and 0 <= t[1] < 8 and not self.own(b.get(t), white):
                        yield (f, r), t, ""
            else:
                rays = {"R": ROOK_RAYS, "B": BISHOP_RAYS, "Q": ROOK_RAYS + BISHOP_RAYS}[kind]
                for df, dr in rays:
                    x, y = f + df, r + dr
                    while 0 <= x < 8 and 0 <= y < 8:
                        q = b.get((x, y))
                        if self.own(q, white):
                            break
                        yield (f, r), (x, y), ""
                        if q is not None:
                            break
                        x, y = x + df, y + dr
        # Castling: rights, empty squares between, king not in check, not
        # crossing or landing on an attacked square.
        r = 0 if white else 7
        king = "K" if white else "k"
        rook = "R" if white else "r"
        if b.get((4, r)) == king:
            for right, rook_file, between, crossed in (("K", 7, (5, 6), (4, 5, 6)), ("Q", 0, (1, 2, 3), (4, 3, 2))):
                right = right if white else right.lower()
                if right not in self.castling or b.get((rook_file, r)) != rook:
                    continue
                if any((x, r) in b for x in between):
                    continue
                if any(self.attacked((x, r), not white) for x in crossed):
                    continue
                yield (4, r), (crossed[2], r), ""

    def play(self, move):
        """Plays a coordinate move if it is legal; returns whether it was."""
        if move not in self.legal_moves():
            return False
        self._make(parse_square(move[0:2]), parse_square(move[2:4]), move[4:])
        return True

    def _make(self, frm, to, promo):
        b = self.board
        p = b.pop(frm)
        kind = p.upper()
        if kind == "P" and to == self.ep and to not in b:
            b.pop((to[0], frm[1]), None)
        if kind == "K" and abs(to[0] - frm[0]) == 2:
            rook_from = (7 if to[0] == 6 else 0, frm[1])
            b[(5 if to[0] == 6 else 3, frm[1])] = b.pop(rook_from)
        b[to] = (promo.upper() if p.isupper() else promo) if promo else p
        self.ep = (frm[0], (frm[1] + to[1]) // 2) if kind == "P" and abs(to[1] - frm[1]) == 2 else None
        for sq, rights in (((4, 0), "KQ"), ((7, 0), "K"), ((0, 0), "Q"), ((4, 7), "kq"), ((7, 7), "k"), ((0, 7), "q")):
            if sq in (frm, to):
                self.castling = "".join(c for c in self.castling if c not in rights)
        self.white = not self.white

    def legal_moves(self):
        moves = []
        for frm, to, promo in list(self.pseudo_moves()):
            saved = (dict(self.board), self.white, self.castling, self.ep)
            self._make(frm, to, promo)
            if not self.in_check(not self.white):
                moves.append(square_name(*frm) + square_name(*to) + promo)
            self.board, self.white, self.castling, self.ep = saved
        return moves

    def copy(self):
        other = Board.__new__(Board)
        other.board, other.white, other.castling, other.ep = dict(self.board), self.white, self.castling, self.ep
        return other
