#!/usr/bin/env python3
"""Writes the seed corpora and dictionaries of the fuzz targets (fuzz/corpus, fuzz/dict).

Seeds are small, valid-looking inputs that lead each target into its main paths; the fuzzer
mutates from there. Run again after a message layout changes: `python3 tools/gen_fuzz_seeds.py`.
"""
import os
import struct
import zlib
import sys

SIZE = 272


def packet(code, fields=()):
    p = bytearray(SIZE)
    p[3] = code
    p[260], p[261] = 0x34, 0x12
    for offset, value in fields:
        if isinstance(value, int):
            p[offset] = value
        else:
            p[offset:offset + len(value)] = value
    return bytes(p)


def card(suit, rank, ident):
    return struct.pack('<BBBB', suit, rank, 0, ident)


HAND = [card(4, 4, 26), card(8, 13, 48), card(4, 10, 32), card(2, 5, 14), card(8, 14, 49),
        card(4, 14, 36), card(1, 12, 8), card(2, 9, 18), card(8, 9, 44), card(4, 8, 30),
        card(1, 7, 3), card(2, 6, 15), card(8, 4, 39)]


def hand_start():
    return packet(1, [(6, 1), (8, 13), (16, b''.join(HAND)), (116, bytes([2, 4, 8])),
                      (119, bytes([13, 14, 14]))])


def turn(actor, nxt, sub, cards=(), kind=0, trick=0, total=0, total_flag=0):
    return packet(6, [(6, actor), (11, nxt), (15, sub), (17, len(cards)), (18, kind),
                      (20, b''.join(cards)), (152, trick), (153, total), (154, total_flag)])


def result(flag, order, points, place, outcome):
    return packet(9, [(6, flag), (8, struct.pack('>I', 10)), (15, 1), (16, 0), (152, order),
                      (153, points), (154, abs(points)), (155, place), (157, 5),
                      (158, outcome), (159, 1 if points >= 0 else 2),
                      (163, struct.pack('<Q', 50)), (171, struct.pack('<Q', 49)), (179, 2)])


def player_info(flag, account, ready=0):
    return packet(20, [(6, 1), (16, account), (48, b'w2'), (64, 0), (72, '本地'.encode('gbk')),
                       (96, struct.pack('<Q', 30000)), (112, '第二级'.encode('gbk')),
                       (152, struct.pack('<IIII', 3, 0, 1, 1)), (168, account),
                       (184, '新手'.encode('gbk')), (208, ready), (210, b'27'), (218, b'10'),
                       (226, flag)])


def chat(sender, text, whisper=0, voice=0):
    return packet(19, [(6, sender), (9, voice), (11, whisper), (13, 97), (15, 3),
                       (16, text.encode('gbk'))])


def client_dispatch():
    return {
        'hand_and_plays': hand_start() + turn(1, 1, 1) + turn(1, 2, 0, [HAND[12]], 1) +
        turn(2, 4, 0, [card(2, 7, 16)], 1) + turn(4, 8, 0) + turn(8, 1, 0) +
        turn(1, 1, 1, [], 0, 5, 5, 2),
        'hand_over': hand_start() + turn(1, 2, 10, [HAND[1]], 1, 10, 40, 1) +
        b''.join(result(f, o, p, o, 1 if p > 25 else 2) for f, o, p in
                 ((1, 1, 60), (2, 2, 30), (4, 3, 5), (8, 4, 5))),
        'ready_chat': packet(23, [(6, 2), (15, 1), (16, b'bob')]) + chat(2, '你好') +
        chat(4, 'psst', whisper=1, voice=1),
        'run_away': hand_start() + packet(16, [(6, 13), (15, 1)]),
        'coin_shortage': packet(16, [(6, 7), (15, 3)]),
        'quit_and_new': packet(21, [(16, b'carol')]) + player_info(4, b'erin'),
        'game_over': packet(22, [(16, '服务器维护，游戏结束！'.encode('gbk'))]),
        'reconnect': packet(29, [(15, 2)]),
        'login_again': packet(18, [(9, 3), (11, 20), (15, 1), (16, b'http://127.0.0.1/')]),
        'bombs': hand_start() + turn(2, 4, 0, [card(1, 9, 5), card(2, 9, 18), card(4, 9, 31),
                                              card(8, 9, 44)], 9),
    }


def login(account, credential=b'secret'):
    return packet(18, [(16, account), (32, credential)])


def server_stream():
    me = 1
    return {
        'login_continue': login(b'zed') + packet(16, [(6, me), (15, 1)]),
        'login_chat': login(b'zed') + packet(19, [(6, me), (16, b'hello')]) +
        packet(19, [(6, me), (11, 2), (16, b'psst')]),
        'login_play': login(b'zed') + packet(16, [(6, me), (15, 1)]) +
        packet(7, [(6, me), (15, 2), (17, 1), (20, 39)]) + packet(7, [(6, me), (15, 1)]),
        'login_leave': login(b'zed') + packet(24) + packet(16, [(6, me), (14, 1)]),
        'reconnect': packet(28, [(16, b'zed')]),
        'before_login': packet(7) + packet(24) + packet(99),
        'bot_name': login(b'robot7'),
        'split_packet': login(b'zed')[:100],
    }


def launch_line():
    return {
        'player': 'alice$s3cret$127.0.0.1$6000$一号房间$0$$0$$$'.encode(),
        'player_proxy': 'bob$pw$10.0.0.2$7000$二号房间$5$127.0.0.1$1080$u$p$'.encode(),
        'spectator': 'carol$pw$127.0.0.1$6000$三号$2'.encode(),
        'odd': b'$$$$$$$$$$',
    }


def ini():
    record = ('[Record]\r\nCount=2\r\nLine1="第一局 +20"\r\nLine2=  spaced  \r\n'
              '[Hero]\r\nbob=3\r\n').encode('gbk')
    # section NUL key NUL value NUL operation file
    return {
        'read_record': b'Record\0Line1\0x\0\0' + record,
        'write_new': b'Phrase\0' + b'1\0' + '你好'.encode('gbk') + b'\0\0' + record,
        'delete_key': b'Record\0Count\0\0\1' + record,
        'delete_section': b'hero\0\0\0\2' + record,
        'no_breaks': b'A]\nB\0k=v\0line\r\nbreak\0\3' + b'[A]\nk=1',
    }


def gbk():
    return {
        'text': '服务器维护，游戏结束！'.encode('gbk'),
        'mixed': b'abc' + '大'.encode('gbk') + b'\x00tail',
        'lone_lead': b'ab\x81',
        'pair': '第四十级'.encode('gbk') + b'x',
        'high': bytes(range(0x80, 0x100)),
    }


def proxy_reply():
    # Byte 0 picks the stage answered first (0 greeting, 1 authentication, 2 connect), byte 1 the
    # size of each read; the rest is what the proxy sends.
    connect_v4 = bytes([5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90])
    return {
        'password_then_connect': bytes([0, 1, 5, 2, 1, 0]) + connect_v4 + packet(18, [(15, 1)]),
        'no_auth_name': bytes([0, 3, 5, 0, 5, 0, 0, 3, 3]) + b'pxy' + bytes([0, 80]),
        'ipv6': bytes([2, 7, 5, 0, 0, 4]) + bytes(16) + bytes([0, 80, 1, 2, 3]),
        'auth_refused': bytes([1, 1, 1, 1]),
        'no_method': bytes([0, 2, 5, 255]),
        'connect_refused': bytes([2, 2, 5, 5, 0, 1]),
    }


COMMANDS = [1, 6, 7, 9, 16, 18, 19, 20, 21, 22, 23, 24, 28, 29]


def packet_dict():
    lines = ['# command codes at offset 3 (with the bytes before them)']
    for c in COMMANDS:
        lines.append('cmd_%d="\\x00\\x00\\x00\\x%02x"' % (c, c))
    lines.append('# seat flags and masks, sub-types, counts')
    for v in (1, 2, 4, 8, 13, 14, 15):
        lines.append('b_%d="\\x%02x"' % (v, v))
    lines.append('# card words: suit flag, rank, 0, id')
    lines.append('card_low="\\x08\\x04\\x00\\x27"')
    lines.append('card_joker="\\x00\\x11\\x00\\x35"')
    lines.append('gbk_da="\\xb4\\xf3"')
    lines.append('robot="robot"')
    return '\n'.join(lines) + '\n'


def hand_file(packets, version=1, names=(b'north', b'east', b'south', b'west'), crc_byte=1):
    """A hand file (wire/HandFile.h) after the target's leading byte: 1 = checksum made to match."""
    body = b'TOLVHAND' + struct.pack('<HHQqB', version, 0, 42, 1797000000000, 0)
    body += bytes([9]) + b'127.0.0.1'
    for i, name in enumerate(names):
        body += bytes([len(name)]) + name + bytes([len(HAND)]) + b''.join(HAND)
    body += struct.pack('<I', len(packets))
    for i, p in enumerate(packets):
        body += struct.pack('<I', 700 * i) + p
    body += struct.pack('<I', zlib.crc32(body))
    return bytes([crc_byte]) + body


def hand_files():
    plays = [hand_start(), turn(1, 2, 1, HAND[:1], 1), turn(2, 4, 0), turn(4, 8, 0),
             result(1, 1, 30, 1, 1)]
    return {
        'hand': hand_file(plays),
        'hand_empty': hand_file([]),
        'hand_checked': hand_file(plays, crc_byte=0),
        'hand_version2': hand_file(plays[:1], version=2),
        'hand_names': hand_file(plays[:2], names=('云'.encode(), b'', b'x' * 64, b'\xff')),
        'cut': hand_file(plays)[:400],
    }


def tls_hello(maximum=None):
    """A client's first flight, as Python's TLS (OpenSSL) writes it on memory buffers."""
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    if maximum:
        context.maximum_version = maximum
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    client = context.wrap_bio(incoming, outgoing, server_hostname='localhost')
    try:
        client.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def tls_handshake():
    """Pieces, each a two-byte big-endian length and its bytes."""
    import ssl

    def pieces(*parts):
        return b''.join(struct.pack('>H', len(p)) + p for p in parts)

    hello = tls_hello()
    # A hello that claims 100000 bytes, then records of it past the 16 KiB bound.
    first = b'\x16\x03\x01\x40\x00' + b'\x01\x01\x86\xa0' + bytes(16380)
    rest = b'\x16\x03\x01\x40\x00' + bytes(16384)
    return {
        'hello': pieces(hello),
        'hello_in_three': pieces(hello[:5], hello[5:60], hello[60:]),
        'hello_tls12': pieces(tls_hello(ssl.TLSVersion.TLSv1_2)),
        'flood': pieces(first[:4000], first[4000:], rest[:300]),
    }


def write(root, name, files):
    d = os.path.join(root, 'corpus', name)
    os.makedirs(d, exist_ok=True)
    for key, data in files.items():
        with open(os.path.join(d, key), 'wb') as f:
            f.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else 'fuzz'
    write(root, 'fuzz_client_dispatch', client_dispatch())
    write(root, 'fuzz_server_stream', server_stream())
    write(root, 'fuzz_launch_line', launch_line())
    write(root, 'fuzz_ini', ini())
    write(root, 'fuzz_gbk', gbk())
    write(root, 'fuzz_proxy_reply', proxy_reply())
    write(root, 'fuzz_hand_file', hand_files())
    write(root, 'fuzz_tls_handshake', tls_handshake())
    os.makedirs(os.path.join(root, 'dict'), exist_ok=True)
    dicts = {
        'fuzz_client_dispatch': packet_dict(),
        'fuzz_server_stream': packet_dict(),
        'fuzz_launch_line': 'sep="$"\nproxy="$5$"\nip="127.0.0.1"\nport="$6000$"\n',
        'fuzz_ini': 'open="["\nclose="]"\neq="="\ncrlf="\\x0d\\x0a"\nquote="\\x22"\n',
        'fuzz_gbk': 'da="\\xb4\\xf3"\nlead="\\x81"\nzero="\\x00"\n',
        'fuzz_proxy_reply': 'socks="\\x05\\x00"\nmethod2="\\x05\\x02"\nnone="\\x05\\xff"\n'
                            'auth_ok="\\x01\\x00"\nv4="\\x05\\x00\\x00\\x01"\n'
                            'name="\\x05\\x00\\x00\\x03"\nv6="\\x05\\x00\\x00\\x04"\n',
        'fuzz_hand_file': 'magic="TOLVHAND"\nv1="\\x01\\x00\\x00\\x00"\nmax="\\x00\\x10\\x00\\x00"\n',
        'fuzz_tls_handshake': 'handshake="\\x16\\x03\\x01"\nhandshake12="\\x16\\x03\\x03"\n'
                              'alert="\\x15\\x03\\x03\\x00\\x02"\nccs="\\x14\\x03\\x03\\x00\\x01\\x01"\n'
                              'appdata="\\x17\\x03\\x03"\nhello="\\x01\\x00"\nlong_piece="\\x40\\x00"\n',
    }
    for name, text in dicts.items():
        with open(os.path.join(root, 'dict', name + '.dict'), 'w') as f:
            f.write(text)


if __name__ == '__main__':
    main()
